// The page's side of the window, injected before the page's own scripts run. It gives the page two
// global objects:
// - Api: Api.call(op, args) and one function per operation, Api.<op>(...args). Each returns a
//   Promise of the operation's JSON value; a failure that the back end did not turn into an error
//   object (a save_csv failure, an unknown operation) rejects it with an Error whose message is
//   "<kind>: <message>". Calls run one at a time, in the order made.
// - App: App.menu(cmd) is what the menu bar calls; App.attach({menu, close}) is how the page takes
//   the menu commands (those chosen before it attached are held, in order, and delivered then)
//   and the question whether the window may close.
// The transport stays inside this closure: each call's arguments go to the window over Qt
// WebChannel (small messages), and its answer, which may be many megabytes, comes back as the
// body of a request to the window's own scheme, parsed by the engine without a text copy here.
(function () {
  'use strict';
  // @QWEBCHANNEL@

  const OPERATIONS = /*@OPERATIONS@*/[];
  const ANSWERS = /*@ANSWERS@*/'';
  const UNCAUGHT = /*@UNCAUGHT@*/'';

  let link = null;
  function connect() {
    if (!link) {
      link = new Promise(function (resolve) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
          channel.objects.tolvik.started();
          resolve(channel.objects.tolvik);
        });
      });
    }
    return link;
  }

  let serial = 0;
  function send(op, args) {
    return connect().then(function (host) {
      return new Promise(function (resolve, reject) {
        serial += 1;
        const id = serial;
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
    });
  }

  let queue = Promise.resolve();
  function call(op, args) {
    // Arguments left out at the end may be written as undefined; JSON has no such value.
    const list = Array.prototype.slice.call(args || []);
    while (list.length && list[list.length - 1] === undefined) list.pop();
    const next = queue.then(function () { return send(String(op), list); });
    queue = next.catch(function () {});
    return next;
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
