// Typing in the key filter (state/key_filter.ts): a letter filters at once while no rows are being
// read; letters typed while they are wait for them, and only the newest text is filtered by next.
// A view's windows follow the filter as the views do: they select its query and read a row.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadTogether } from './load.mjs';
import { heldBackEnd, settle } from './held_backend.mjs';

const m = await loadTogether('state/design_windows.ts', 'state/key_filter.ts', 'state/rows_out.ts');

function setUp() {
  const b = heldBackEnd({ manual: true });
  globalThis.window = { Api: b.api };
  const view = { handle: b.make('a.json', 120) };
  const w = m.keyWindows({ pageSize: 10 });
  // A view on the filter: each filter it is given selects that query and reads its first row.
  const follow = () => { const { text } = m.keyFilter.get(); w.select(view.handle, text ? { filter: text } : {}); w.row(0); };
  const stop = m.keyFilter.subscribe(follow);
  follow();
  return { b, w, view, stop };
}
const filtersAsked = (b) => b.sent('design_keys').map(([, q]) => q.filter ?? '');
const shown = () => [m.typedFilter.get().text, m.keyFilter.get().text];

test('letters typed while rows are read are filtered by together, newest text only, once they come', async () => {
  const { b, w, stop } = setUp();
  await settle();
  b.release();
  await settle();
  assert.equal(w.matches, 120);

  m.typeFilter('K1');
  assert.deepEqual(shown(), ['K1', 'K1'], 'nothing under way: filtered by at once');
  await settle();
  for (const text of ['K11', 'K110', 'K11']) m.typeFilter(text);
  assert.deepEqual(shown(), ['K11', 'K1'], 'the box shows what is typed; the views keep the last filter');
  await settle();
  assert.deepEqual(filtersAsked(b), ['', 'K1'], 'nothing asked for the letters typed meanwhile');

  b.release();
  await settle();
  assert.deepEqual(shown(), ['K11', 'K11']);
  assert.deepEqual(filtersAsked(b), ['', 'K1', 'K11'], 'K110 was never asked');
  b.release();
  await settle();
  assert.equal(w.matches, 11);
  assert.deepEqual([w.row(0).id, w.row(1).id], ['K11', 'K110'], 'the rows are those of the newest filter');

  m.typeFilter('K');
  await settle();
  m.typeFilter('K2');
  m.typeFilter('');
  assert.deepEqual(shown(), ['', ''], 'clearing the box filters by nothing at once, rows under way or not');
  await settle();
  b.release();
  await settle();
  assert.deepEqual(shown(), ['', ''], 'the text typed before it is not filtered by when the rows come');
  assert.equal(m.rowsOut(), 0);
  stop();
});

test('Enter filters by the text at once, and a refused window lets typing go on', async () => {
  const { b, w, view, stop } = setUp();
  await settle();
  m.typeFilter('K3');
  m.setKeyFilter('K3');
  assert.deepEqual(shown(), ['K3', 'K3']);
  m.typeFilter('K30');
  assert.deepEqual(shown(), ['K30', 'K3']);
  await settle();
  // The back end lets the design go before answering: the window of K3 is refused as stale, and
  // the view is then shown the design again under its new handle.
  view.handle = b.make('a.json', 120);
  b.release();
  assert.deepEqual(b.sent('design_keys').map(([h]) => h), ['d1', 'd1'], 'both windows asked under the handle let go');
  await settle();
  assert.deepEqual(shown(), ['K30', 'K30'], 'an answer of any kind ends the wait');
  b.release();
  await settle();
  assert.equal(w.row(0)?.id, 'K30');
  stop();
});
