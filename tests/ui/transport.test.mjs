// How answers reach the page: a design of 20,003 keys (about 11 MB of JSON) comes over the page's
// socket in pieces and is put back in the page as exactly the answer tolvik-bridge gives, member
// order included; a small answer comes in one message. Without the socket (TOLVIK_NO_SOCKET), the
// slower way gives the same answers.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { cannotRun, runBridge, startTolvik, workFolder } from './harness.mjs';

const digits = (n) => Array.from({ length: n }, (_, i) => i);
const LARGE = {
  keyway: 'SC1', levels: 3, tmk: [2, 4, 1, 3, 0],
  chambers: [{ role: 2, opts: [4, 6] }, ...Array(4).fill({ role: 3, opts: digits(10) })],
  coding: { enabled: true, building: '1', sep: '-', tmk_code: '' },
};
const SMALL = { ...LARGE, chambers: [{ role: 2, opts: [4, 6] }, { role: 3, opts: [0, 2] }, { role: 1 }, { role: 1 }, { role: 1 }] };

const sha256 = (text) => createHash('sha256').update(text).digest('hex');

// The length and SHA-256 of the JSON text of the page's answer to a build of `system`.
const builtInPage = (page, system) => page.evaluate(async (s) => {
  const text = JSON.stringify(await window.Api.build(s));
  const hash = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return { length: text.length, hash: [...new Uint8Array(hash)].map((b) => b.toString(16).padStart(2, '0')).join('') };
}, system);

test('a large answer comes in pieces and is put back as the back end wrote it', { skip: cannotRun() }, async () => {
  const work = workFolder('transport');
  const [large, small] = runBridge(`${work}/data`, [['build', [LARGE]], ['build', [SMALL]]]);
  assert.equal(large.nodes.length, 20003);
  const app = await startTolvik('transport', { work });
  try {
    const cdp = await app.page.target().createCDPSession();
    const frames = [];
    cdp.on('Network.webSocketFrameReceived', (e) => frames.push(e.response.payloadData.length));
    await cdp.send('Network.enable');

    const inPage = (system) => builtInPage(app.page, system);

    frames.length = 0;
    const got = await inPage(LARGE);
    const want = JSON.stringify(large);
    assert.equal(got.length, want.length);
    assert.equal(got.hash, sha256(want));
    assert.ok(frames.length >= 6, `the large answer came in ${frames.length} messages`);

    frames.length = 0;
    assert.equal((await inPage(SMALL)).hash, sha256(JSON.stringify(small)));
    assert.equal(frames.length, 1);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});

test('without the socket, calls take the page scheme and get the same answers', { skip: cannotRun() }, async () => {
  const work = workFolder('transport-fallback');
  const [large, small] = runBridge(`${work}/data`, [['build', [LARGE]], ['build', [SMALL]]]);
  const app = await startTolvik('transport-fallback', { work, env: { TOLVIK_NO_SOCKET: '1' } });
  try {
    // The answers' requests the page makes, seen from inside it.
    await app.page.evaluate(() => {
      window.answerRequests = [];
      const open = XMLHttpRequest.prototype.open;
      XMLHttpRequest.prototype.open = function (method, url, ...rest) {
        window.answerRequests.push(String(url));
        return open.call(this, method, url, ...rest);
      };
    });

    const got = await builtInPage(app.page, LARGE);
    const want = JSON.stringify(large);
    assert.equal(got.length, want.length);
    assert.equal(got.hash, sha256(want));
    assert.equal((await builtInPage(app.page, SMALL)).hash, sha256(JSON.stringify(small)));

    // A failure no guard catches still rejects with its kind and message, and later calls go on.
    const failed = await app.page.evaluate(() => window.Api.call('no_such_operation', []).then(() => 'answered', (e) => e.message));
    assert.match(failed, /^[A-Za-z]+Error: .*no_such_operation/);
    assert.equal((await builtInPage(app.page, SMALL)).hash, sha256(JSON.stringify(small)));

    const requests = await app.page.evaluate(() => window.answerRequests);
    // The four calls above at least; the page's own start-up reads may land here too.
    assert.ok(requests.length >= 4, requests.join(' '));
    for (const url of requests) assert.match(url, /^\/~bridge\/[0-9a-z]+\/\d+$/);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
