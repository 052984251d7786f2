// The page's side of the bridge, injected by the window before the page's own scripts run.
// It gives the page one global object, Api: Api.call(op, args) and one function per operation,
// Api.<op>(...args). Each returns a Promise of the operation's JSON value; a failure that the
// back end did not turn into an error object (a save_csv failure, an unknown operation) rejects
// it with an Error whose message is "<kind>: <message>". Calls run one at a time, in the order
// made. The transport (Qt WebChannel) stays inside this closure: the page never sees it.
(function () {
  'use strict';
  // @QWEBCHANNEL@

  const OPERATIONS = /*@OPERATIONS@*/[];

  let bridge = null;
  function connect() {
    if (!bridge) {
      bridge = new Promise(function (resolve) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
          resolve(channel.objects.tolvik);
        });
      });
    }
    return bridge;
  }

  function send(op, args) {
    return connect().then(function (host) {
      return new Promise(function (resolve, reject) {
        host.call(op, JSON.stringify(args), function (reply) {
          let answer;
          try {
            answer = JSON.parse(reply);
          } catch (e) {
            reject(new Error('The bridge gave an unreadable answer.'));
            return;
          }
          if (Object.prototype.hasOwnProperty.call(answer, 'uncaught')) {
            reject(new Error(answer.uncaught));
          } else {
            resolve(answer.result);
          }
        });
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
})();
