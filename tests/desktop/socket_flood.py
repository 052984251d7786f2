#!/usr/bin/env python3
"""Opens many connections to the page's socket from a process of its own, as a program of another
local account could, keeps them open and reports how soon the window closed them.

Usage: socket_flood.py PORT TOKEN IDLE WAIT_SECONDS
Opens IDLE connections that send nothing, and a few of each other kind (half a request, a request
naming another host, one from another origin, the page's own request followed by a frame that
announces a gigabyte), all to 127.0.0.1:PORT; then waits up to WAIT_SECONDS for the window to close
them and prints one JSON line:
  {"tried": n, "not_opened": n, "closed": n, "still_open": n, "slowest_close_s": s, "opening_s": s}
(slowest_close_s: the longest any connection stayed open, as seen at most 50 connections later.)
Every connection is closed when it ends, whatever happened.
"""
import json
import resource
import selectors
import socket
import sys
import time

OTHERS = 10  # connections of each kind other than idle
OPENING_SECONDS = 20  # connections not opened by then are not tried


def request(path, host, origin):
    return ('GET %s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
            'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n'
            'Origin: %s\r\n\r\n' % (path, host, origin)).encode()


def main():
    port, token, idle, wait = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = idle + 5 * OTHERS + 64
    if soft < want and (hard == resource.RLIM_INFINITY or hard >= want):
        resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))

    page_host = '127.0.0.1:%d' % port
    path = '/' + token
    gigabyte_frame = bytes([0x82, 0xFF]) + (1 << 30).to_bytes(8, 'big') + bytes(4) + bytes(64 * 1024)
    sends = ([b''] * idle
             + [request(path, page_host, 'tolvik://app')[:40]] * OTHERS
             + [request(path, 'tolvik.example:%d' % port, 'tolvik://app')] * OTHERS
             + [request(path, page_host, 'http://tolvik.example')] * OTHERS
             + [request(path, page_host, 'tolvik://app') + gigabyte_frame] * OTHERS)

    selector = selectors.DefaultSelector()
    opened_at = {}
    slowest = [0.0]

    def note_closes(timeout):
        for key, _ in selector.select(timeout=timeout):
            s = key.fileobj
            try:
                ended = not s.recv(65536)
            except BlockingIOError:
                continue
            except OSError:
                ended = True
            if ended:
                slowest[0] = max(slowest[0], time.monotonic() - opened_at.pop(s))
                selector.unregister(s)
                s.close()

    not_opened = 0
    started = time.monotonic()
    for i, data in enumerate(sends):
        if time.monotonic() - started > OPENING_SECONDS:
            not_opened += 1
            continue
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.settimeout(3.0)
        try:
            s.connect(('127.0.0.1', port))
            if data:
                s.sendall(data)
        except OSError:
            # Not taken in time, or closed by the window before it could be written.
            s.close()
            not_opened += 1
            continue
        s.setblocking(False)
        opened_at[s] = time.monotonic()
        selector.register(s, selectors.EVENT_READ)
        if i % 50 == 0:
            note_closes(0)
    opening_s = time.monotonic() - started

    deadline = time.monotonic() + wait
    while opened_at and time.monotonic() < deadline:
        note_closes(0.1)
    still_open = len(opened_at)
    for s in opened_at:
        s.close()
    print(json.dumps({'tried': len(sends), 'not_opened': not_opened, 'closed': len(sends) - not_opened - still_open,
                      'still_open': still_open, 'slowest_close_s': round(slowest[0], 3),
                      'opening_s': round(opening_s, 3)}))


if __name__ == '__main__':
    main()
