// Windows of rows of a held design (state/row_windows.ts through state/design_windows.ts): pages
// asked once, a few held, the ends of a list, and no row of a dropped handle or query ever shown.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadTogether } from './load.mjs';
import { heldBackEnd, settle } from './held_backend.mjs';

const m = await loadTogether('state/design_windows.ts');

function setUp(size = 35) {
  const b = heldBackEnd({ manual: true });
  globalThis.window = { Api: b.api };
  const handle = b.make('a.json', size);
  const w = m.keyWindows({ pageSize: 10, pagesHeld: 2 });
  const heard = { count: 0 };
  w.subscribe(() => { heard.count += 1; });
  return { b, handle, w, heard };
}
const pagesAsked = (b) => b.sent('design_keys').map(([h, q]) => `${h}@${q.first}`);

test('a page is asked once while under way; only the most recently read pages are held', async () => {
  const { b, handle: h, w, heard } = setUp();
  w.select(h, {});
  assert.equal(w.row(3), undefined);
  w.row(7);
  w.row(12);
  await settle();
  w.row(5);
  await settle();
  assert.deepEqual(b.sent('design_keys'), [[h, { first: 0, count: 10 }], [h, { first: 10, count: 10 }]]);
  b.release();
  await settle();
  assert.equal(heard.count, 2);
  assert.equal(w.matches, 35);
  assert.deepEqual([w.row(3).id, w.row(12).id], ['K3', 'K12']);
  const at = (id) => w.positionOf((r) => r.id === id);
  assert.deepEqual([at('K12'), at('K3'), at('K25')], [12, 3, -1], 'a held row is found where it stands; no other is asked');

  w.row(25);
  await settle();
  b.release();
  await settle();
  assert.equal(w.row(25).id, 'K25');
  assert.equal(w.row(12).id, 'K12', 'page 1 was read after page 0: it is kept');
  await settle();
  assert.equal(b.calls.length, 3);
  assert.equal(w.row(3), undefined, 'page 0 was read least recently: dropped');
  await settle();
  assert.deepEqual(pagesAsked(b), [`${h}@0`, `${h}@10`, `${h}@20`, `${h}@0`]);
});

test('the ends of a list: past the end, empty windows and refused pages ask nothing more', async () => {
  const { b, handle: h, w } = setUp();
  w.select(h, {});
  assert.equal(w.row(50), undefined, 'before the number of matches is known, the page is asked');
  await settle();
  b.release();
  await settle();
  assert.equal(w.matches, 35);
  const cases = [35, 50, 99, -1, 1.5];
  for (const i of cases) assert.equal(w.row(i), undefined, `row ${i}`);
  await settle();
  assert.deepEqual(pagesAsked(b), [`${h}@50`], 'nothing past the end is asked again');

  w.select(h, { filter: 'nothing like it' });
  w.row(0);
  await settle();
  b.release();
  await settle();
  assert.equal(w.matches, 0);
  assert.equal(w.row(0), undefined);

  w.select(h, { sort: 'colour' });
  w.row(0);
  await settle();
  b.release();
  await settle();
  assert.match(w.error, /^ValueError: /);
  assert.equal(w.matches, null);
  w.row(0);
  await settle();
  assert.equal(b.sent('design_keys').length, 3, 'a refused page is not asked again for the same query');
  w.select(h, { sort: 'stamp' });
  assert.equal(w.error, null);
});

test('rows of a dropped query or handle are never shown; pages under way follow a new handle', async () => {
  const { b, handle: h1, w, heard } = setUp();
  w.select(h1, { filter: 'K1' });
  w.row(0);
  await settle();
  w.select(h1, { filter: 'K2' });
  assert.equal(w.row(0), undefined);
  await settle();
  b.release();
  await settle();
  assert.equal(heard.count, 1, 'the answer for the old query is dropped unheard');
  assert.deepEqual([w.matches, w.row(0).id, w.row(1).id], [11, 'K2', 'K20']);

  const h2 = b.make('b.json', 20);
  w.select(h1, {});
  w.row(0);
  await settle();
  w.select(h2, {});
  await settle();
  assert.deepEqual(pagesAsked(b).slice(2), [`${h1}@0`, `${h2}@0`],
    'the page under way is asked again under the new handle without being read again');
  b.release();
  await settle();
  assert.deepEqual([w.matches, w.row(0).bitting], [20, `${h2}-0`]);

  w.row(15);
  await settle();
  w.select(h2, {}, 1);
  assert.equal(w.row(0).bitting, `${h2}-0`, 'a new revision keeps showing the rows held until new ones come');
  await settle();
  assert.deepEqual(pagesAsked(b).slice(4), [`${h2}@10`, `${h2}@0`, `${h2}@10`],
    'and asks the pages held and those under way again');
  w.select(null, {});
  assert.deepEqual([w.row(0), w.matches], [undefined, null]);
  b.release();
  await settle();
  assert.equal(w.row(0), undefined, 'an answer after the design was let go is dropped');
});
