"""Drives tolvik-bridge: one process per data folder, one request per line."""
import json
import os
import subprocess
import tempfile

BRIDGE = os.environ.get("TOLVIK_BRIDGE", "")
NOW = "2025-03-05 14:30"


class Bridge:
    def __init__(self, data, env=None, exe=None):
        full_env = dict(os.environ)
        full_env.pop("APPDATA", None)
        full_env["TOLVIK_DATA"] = str(data)
        full_env["TOLVIK_NOW"] = NOW
        if env:
            full_env.update(env)
        full_env = {k: v for k, v in full_env.items() if v is not None}
        self.proc = subprocess.Popen([exe or BRIDGE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=full_env)
        self.startup = []  # lines written before the first answer ([keyways] ...)

    def raw(self, line):
        self.proc.stdin.write(line.encode() + b"\n")
        self.proc.stdin.flush()
        while True:
            out = self.proc.stdout.readline()
            if not out:
                raise RuntimeError("tolvik-bridge ended: " + self.proc.stderr.read().decode())
            text = out.decode()
            if text.startswith("[keyways]"):
                self.startup.append(text)
                continue
            return json.loads(text)

    def request(self, op, *args, answers=None):
        req = {"op": op, "args": list(args)}
        if answers is not None:
            req["answers"] = answers
        return self.raw(json.dumps(req))

    def call(self, op, *args, answers=None):
        """The result of a call that no guard had to catch."""
        answer = self.request(op, *args, answers=answers)
        if "result" not in answer:
            raise AssertionError("%s was not answered: %r" % (op, answer))
        return answer["result"]

    def close(self):
        self.proc.stdin.close()
        rest = self.proc.stdout.read().decode()
        self.startup.extend(l + "\n" for l in rest.splitlines() if l.startswith("[keyways]"))
        err = self.proc.stderr.read().decode()
        code = self.proc.wait()
        self.proc.stdout.close()
        self.proc.stderr.close()
        return code, err

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def run_once(data, lines, env=None, exe=None):
    """Runs the bridge over `lines` of input and gives (exit status, stdout lines, stderr)."""
    full_env = dict(os.environ)
    full_env.pop("APPDATA", None)
    if data is not None:
        full_env["TOLVIK_DATA"] = str(data)
    full_env["TOLVIK_NOW"] = NOW
    if env:
        full_env.update(env)
    full_env = {k: v for k, v in full_env.items() if v is not None}
    done = subprocess.run([exe or BRIDGE], input="".join(l + "\n" for l in lines).encode(),
                          capture_output=True, env=full_env)
    return done.returncode, done.stdout.decode().splitlines(), done.stderr.decode()
