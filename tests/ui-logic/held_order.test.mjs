// The open project's order made from its held design (state/held_order.ts): asked once the design
// of the project's system is made, shared by whoever asks for the same document, asked again after
// its design was let go, and its lines read in windows that never show another order's rows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadTogether } from './load.mjs';
import { heldBackEnd, settle } from './held_backend.mjs';

async function setUp(size = 30) {
  const m = await loadTogether('state/held_order.ts', 'state/held_design.ts', 'state/project.ts', 'state/app.ts');
  const b = heldBackEnd({ manual: true });
  globalThis.window = { Api: b.api };
  globalThis.document = { documentElement: { dataset: {} } };
  m.followHeldDesign();
  m.openDocument({ name: 'Cedar', system: { size } }, false);
  await settle();
  const answerAll = async () => { await settle(); b.release(); await settle(); };
  return { m, b, answerAll };
}
const setSize = (size) => (p) => ({ ...p, system: { size } });

test('the order waits for the design of the project\'s system and is shared while nothing changes', async () => {
  const { m, b, answerAll } = await setUp();
  let answer = null;
  void m.heldOrderOf(m.current()).then((a) => { answer = a; });
  await answerAll(); // the design
  assert.deepEqual(b.sent('design_order').map(([h, p]) => [h, p.system.size]), [['d1', 30]], 'asked once the design is made');
  await answerAll();
  assert.deepEqual([answer.handle, answer.order, answer.lines], ['d1', 'o1', 30]);
  assert.equal(await m.heldOrderOf(m.current()), answer, 'the same document shares the answer');
  assert.equal(b.sent('design_order').length, 1);

  // A new system: the order waits for its design and is made from it, never from the old one.
  m.edit('Size', setSize(12));
  void m.heldOrderOf(m.current()).then((a) => { answer = a; });
  await answerAll();
  await answerAll();
  assert.deepEqual(b.sent('design_order').map(([h]) => h), ['d1', 'd2']);
  assert.deepEqual([answer.handle, answer.lines], ['d2', 12]);
});

test('a design let go is asked again once, then the order', async () => {
  const { m, b, answerAll } = await setUp();
  await answerAll();
  b.forgetAll();
  let answer = null;
  void m.heldOrderOf(m.current()).then((a) => { answer = a; });
  for (let i = 0; i < 4; i += 1) await answerAll();
  assert.deepEqual(b.sent('design_order').map(([h]) => h), ['d1', 'd2']);
  assert.equal(b.sent('design').length, 2, 'one design asked again');
  assert.deepEqual([answer.handle, answer.order], ['d2', 'o1']);
});

test('windows of an order that was replaced are refused, heard, and never shown', async () => {
  const { m, b, answerAll } = await setUp(250);
  await answerAll();
  const first = m.heldOrderOf(m.current());
  await answerAll();
  const order = await first;
  let gone = 0;
  const w = m.orderLineWindows(() => { gone += 1; });
  w.select(order.handle, { order: order.order });
  assert.equal(w.row(120), undefined);
  await answerAll();
  assert.deepEqual([w.matches, w.row(120).id, w.row(120).qty], [250, 'K120', 120]);

  const again = m.heldOrderOf(m.current(), true); // another order of the same design replaces the kept one
  await answerAll();
  const newer = await again;
  assert.notEqual(newer.order, order.order);
  assert.equal(w.row(230), undefined);
  await answerAll();
  assert.deepEqual([gone, w.row(230)], [1, undefined], 'the old order\'s window is refused and heard');
  w.select(newer.handle, { order: newer.order });
  w.row(230);
  await answerAll();
  assert.equal(w.row(230).id, 'K230');
});

test('leftOff tells the keys off the order from the levels off and the keys named', async () => {
  const { m } = await setUp();
  const off = m.leftOff({ levels: [3], except: ['CK 2'], keys: ['M1'] });
  const cases = [['CK 1', 3, true], ['CK 2', 3, false], ['M1', 2, true], ['M2', 2, false], ['TMK', 1, false]];
  for (const [id, level, want] of cases) assert.equal(off(id, level), want, `${id} of level ${level}`);
});
