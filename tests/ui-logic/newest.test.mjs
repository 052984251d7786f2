// The "newest answer wins" line of requests (state/newest.ts) behind the design, the audits, the
// lost-key queries and the order preview.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { load } from './load.mjs';

const { NewestWins } = await load('state/newest.ts');

/** A fake back end: each request waits until the test answers it. */
function backEnd() {
  const sent = [];
  const send = (q) => new Promise((resolve) => sent.push({ q, answer: (a = `answer ${q}`) => resolve(a) }));
  return { sent, send };
}
const tick = () => new Promise((r) => setImmediate(r));

test('an answer that comes back after a newer request, or after a drop, is dropped', async () => {
  const b = backEnd();
  const line = new NewestWins(b.send);
  const first = line.ask('a');
  const second = line.ask('b');
  assert.deepEqual(b.sent.map((s) => s.q), ['a', 'b'], 'both are sent at once');
  b.sent[1].answer();
  b.sent[0].answer();
  assert.deepEqual(await second, { answer: 'answer b' });
  assert.equal(await first, null, 'the older answer came last and is dropped');
  const third = line.ask('c');
  line.drop();
  b.sent[2].answer();
  assert.equal(await third, null);
});

test('one at a time: requests made while one runs wait, and only the newest of them is sent', async () => {
  const b = backEnd();
  const line = new NewestWins(b.send, true);
  const asks = ['a', 'b', 'c', 'd'].map((q) => line.ask(q));
  await tick();
  assert.deepEqual(b.sent.map((s) => s.q), ['a']);
  b.sent[0].answer();
  await tick();
  assert.deepEqual(b.sent.map((s) => s.q), ['a', 'd'], 'b and c are never sent');
  b.sent[1].answer();
  assert.deepEqual(await Promise.all(asks), [null, null, null, { answer: 'answer d' }]);
  const next = line.ask('e');
  await tick();
  assert.deepEqual(b.sent.map((s) => s.q), ['a', 'd', 'e'], 'with nothing running a request goes at once');
  b.sent[2].answer();
  assert.deepEqual(await next, { answer: 'answer e' });
});

test('the count changes with every request and drop', async () => {
  const line = new NewestWins(async (q) => q);
  const before = line.count;
  line.drop();
  await line.ask(1);
  assert.equal(line.count, before + 2);
});
