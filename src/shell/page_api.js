// The page's side of the window, injected before the page's own scripts run. It gives the page two
// global objects:
// - Api: Api.call(op, args) and one function per operation, Api.<op>(...args). Each returns a
//   Promise of the operation's JSON value; a failure that the back end did not turn into an error
//   object (a save_csv failure, an unknown operation) rejects it with an Error whose message is
//   "<kind>: <message>". Calls run one at a time, in the order made.
// - App: App.menu(cmd) is what the menu bar calls; App.attach({menu, close}) is how the page takes
//   the menu commands (those chosen before it attached are held, in order, and delivered then)
//   and the question whether the window may close.
// The transport stays inside this closure. Each call goes to the window over a WebSocket on the
// loopback address that only this page may use (its path is a secret of the run), and its answer,
// which may be many megabytes, comes back as binary messages parsed here. Should the socket not
// open, a call's arguments go over Qt WebChannel (small messages) and its answer comes back as the
// body of a request to the window's own scheme.
(function () {
  'use strict';
  // @QWEBCHANNEL@

  const OPERATIONS = /*@OPERATIONS@*/[];
  const SOCKET = /*@SOCKET@*/'';
  const ANSWERS = /*@ANSWERS@*/'';
  const UNCAUGHT = /*@UNCAUGHT@*/'';

  let link = null;
  function connect() {
    if (!link) {
      link = new Promise(function (resolve) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
          // Calls wait until the window has heard that this document began (and forgotten the
          // calls of an earlier one), whichever way they then go.
          channel.objects.tolvik.started(function () { resolve(channel.objects.tolvik); });
        });
      });
    }
    return link;
  }

  const waiting = new Map();  // id -> {op, resolve, reject, pieces}
  const decoder = new TextDecoder();
  function parsed(text) {
    try {
      return JSON.parse(text);
    } catch (e) {
      return undefined;
    }
  }
  // A large answer comes as pieces of its long arrays ("<id> part <member>"), each parsed as it
  // arrives, then the rest with those arrays empty ("<id> ok"), where the pieces are put back.
  function answered(data) {
    const bytes = new Uint8Array(data);
    const line = bytes.indexOf(10);
    const head = decoder.decode(bytes.subarray(0, Math.max(line, 0))).split(' ');
    const id = Number(head[0]);
    const call = waiting.get(id);
    if (line < 0 || !call) return;
    const text = decoder.decode(bytes.subarray(line + 1));
    if (head[1] === 'part') {
      const elements = parsed('[' + text + ']');
      if (!call.pieces) call.pieces = new Map();
      if (!call.pieces.has(head[2])) call.pieces.set(head[2], []);
      call.pieces.get(head[2]).push(elements);
      return;
    }
    waiting.delete(id);
    let answer = parsed(text);
    if (answer && call.pieces) {
      call.pieces.forEach(function (lists, member) {
        if (!answer || lists.indexOf(undefined) >= 0 || !Array.isArray(answer[member])) answer = undefined;
        else answer[member] = Array.prototype.concat.apply([], lists);
      });
    }
    if (answer === null || answer === undefined) {
      call.reject(new Error('BridgeError: the window gave an unreadable answer to ' + call.op));
    } else if (head[1] === 'uncaught') {
      call.reject(new Error(String(answer.uncaught)));
    } else {
      call.resolve(answer);
    }
  }
  function openSocket() {
    return new Promise(function (resolve) {
      let ws;
      try {
        ws = new WebSocket(SOCKET);
      } catch (e) {
        resolve(null);
        return;
      }
      ws.binaryType = 'arraybuffer';
      ws.onopen = function () { resolve(ws); };
      ws.onmessage = function (event) { answered(event.data); };
      ws.onclose = function () {
        resolve(null);
        // Calls still waiting have lost their answers; later ones take the other way.
        waiting.forEach(function (call) {
          call.reject(new Error('BridgeError: the window did not answer ' + call.op));
        });
        waiting.clear();
      };
    });
  }
  // The socket: a Promise of the open WebSocket, or of null when it could not be opened; and the
  // socket itself once it is open.
  const socket = SOCKET ? openSocket() : Promise.resolve(null);
  let open = null;

  let serial = 0;
  // Over the socket a call is sent at once: the window runs the calls it reads one at a time, in
  // the order sent, so no call waits for the page to hear the answer of the one before.
  function sendOverSocket(ws, op, args) {
    serial += 1;
    const id = serial;
    return new Promise(function (resolve, reject) {
      waiting.set(id, { op: op, resolve: resolve, reject: reject });
      ws.send(id + ' ' + op + '\n' + JSON.stringify(args));
    });
  }

  // Without the socket, a call goes once the answer of the one before has come.
  function sendOverChannel(host, op, args) {
    serial += 1;
    const id = serial;
    return new Promise(function (resolve, reject) {
      host.post(id, op, JSON.stringify(args));
      const request = new XMLHttpRequest();
      request.open('GET', ANSWERS + id);
      request.responseType = 'json';
      request.onload = function () {
        const answer = request.response;
        if (request.status !== 200 || answer === null) {
          reject(new Error('BridgeError: the window gave an unreadable answer to ' + op));
        } else if (request.getResponseHeader('Content-Type') === UNCAUGHT) {
          reject(new Error(String(answer.uncaught)));
        } else {
          resolve(answer);
        }
      };
      request.onerror = function () {
        reject(new Error('BridgeError: the window did not answer ' + op));
      };
      request.send();
    });
  }

  let channelQueue = Promise.resolve();
  let early = 0;  // calls waiting to learn the way
  function call(op, args) {
    // Arguments left out at the end may be written as undefined; JSON has no such value.
    const list = Array.prototype.slice.call(args || []);
    while (list.length && list[list.length - 1] === undefined) list.pop();
    const name = String(op);
    // Once the socket is open a call goes at once, within the task that made it (an answer can
    // then come while the page draws what the same click changed).
    if (open && open.readyState === WebSocket.OPEN) return sendOverSocket(open, name, list);
    // Calls made before the way is known reach this point in the order made; later calls go at
    // once only when none of these is still waiting, so none overtakes another.
    early += 1;
    return Promise.all([connect(), socket]).then(function (ways) {
      early -= 1;
      const ws = ways[1];
      if (ws && ws.readyState === WebSocket.OPEN) {
        if (early === 0) open = ws;
        return sendOverSocket(ws, name, list);
      }
      const next = channelQueue.then(function () { return sendOverChannel(ways[0], name, list); });
      channelQueue = next.catch(function () {});
      return next;
    });
  }

  const api = { call: call };
  OPERATIONS.forEach(function (op) {
    api[op] = function () { return call(op, arguments); };
  });
  Object.defineProperty(window, 'Api', { value: Object.freeze(api), enumerable: true });

  // Menu commands wait here until the page attaches.
  let page = null;
  const held = [];
  function deliver(cmd) {
    try {
      Promise.resolve(page.menu(cmd)).catch(function (e) { console.error(e); });
    } catch (e) {
      console.error(e);
    }
  }
  // The window learns at once that this document has begun.
  connect();
  const app = {
    menu: function (cmd) {
      if (page) deliver(String(cmd)); else held.push(String(cmd));
    },
    attach: function (handlers) {
      if (page || !handlers || typeof handlers.menu !== 'function' || typeof handlers.close !== 'function')
        throw new Error('App.attach takes {menu, close} once');
      page = { menu: handlers.menu, close: handlers.close };
      connect().then(function (host) { host.attached(); });
      while (held.length) deliver(held.shift());
    },
    // The window asks whether it may close; the page answers by calling window.close().
    close: function () {
      if (!page) {
        window.close();
        return;
      }
      try {
        page.close();
      } catch (e) {
        console.error(e);
      }
    },
  };
  Object.defineProperty(window, 'App', { value: Object.freeze(app), enumerable: true });
})();
