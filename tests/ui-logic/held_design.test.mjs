// The open project's design held in the back end (state/held_design.ts): one design per change of
// the system or keyway table, the labels alone sent after a pause, and a design the back end let go
// asked for again once, with the windows that were waiting for it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadTogether } from './load.mjs';
import { heldBackEnd, settle } from './held_backend.mjs';

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/** A fresh copy of the page's state with a fake back end, following an unsaved project of `size` keys. */
async function setUp(size = 30) {
  const m = await loadTogether('state/held_design.ts', 'state/design_windows.ts', 'state/project.ts', 'state/app.ts');
  const b = heldBackEnd({ manual: true });
  globalThis.window = { Api: b.api };
  // The page marks each design shown on its root element, where tests and figures read it.
  globalThis.document = { documentElement: { dataset: {} } };
  m.followHeldDesign();
  m.openDocument({ name: 'Cedar', system: { size } }, false);
  await settle();
  const held = () => m.heldDesignStore.get();
  const answerAll = async () => { b.release(); await settle(); };
  return { m, b, held, answerAll };
}
const setSize = (size) => (p) => ({ ...p, system: { size } });
const setDoor = (id, door) => (p) => ({ ...p, labels: { ...p.labels, [id]: { door } } });

test('one design per change of the system, under the document name; the newest system wins', async () => {
  const { m, b, held, answerAll } = await setUp();
  assert.deepEqual(b.sent('design'), [['unsaved project', { size: 30 }]]);
  assert.equal(held().building, true);
  m.edit('Size', setSize(31));
  m.edit('More', setSize(32));
  await settle();
  assert.equal(b.sent('design').length, 1, 'changes made while a design runs wait for it');
  await answerAll();
  assert.equal(held().summary, null, 'the answer for an older system is never shown');
  assert.deepEqual(b.sent('design').slice(1), [['unsaved project', { size: 32 }]], 'only the newest waiting one is sent');
  await answerAll();
  assert.deepEqual([held().summary.keys, held().building, held().error], [32, false, null]);

  m.markSaved({ ...m.current(), file: 'cedar.json' });
  m.appStore.set({ view: 'schedule' });
  await settle();
  assert.equal(b.sent('design').length, 2, 'saving and other state change no system');
  m.appStore.set({ keyways: {} });
  m.edit('Size', setSize(33));
  await settle();
  await answerAll();
  await answerAll();
  assert.deepEqual(b.sent('design').slice(2).map(([doc, s]) => [doc, s.size]), [['cedar.json', 32], ['cedar.json', 33]],
    'a new keyway table designs anew; a saved project holds its design under its file name');
});

test('new labels alone are sent once after a pause, and the windows read again', async () => {
  const { m, b, held, answerAll } = await setUp();
  await answerAll();
  const { handle } = held().summary;
  const w = m.keyWindows({ pageSize: 10 });
  m.showHeld(w, { filter: 'apt' });
  w.row(0);
  await settle();
  await answerAll();
  assert.equal(w.matches, 0);

  const revision = held().revision;
  m.edit('Door of K3', setDoor('K3', 'Apt 1'));
  m.edit('Door of K4', setDoor('K4', 'Apt 2'));
  m.edit('Door of K4', setDoor('K4', 'Apt 3'));
  await pause(m.LABELS_PAUSE_MS / 2);
  assert.equal(b.sent('design_labels').length, 0, 'not sent while the user is still editing');
  await pause(m.LABELS_PAUSE_MS + 50);
  assert.deepEqual(b.sent('design_labels'), [[handle, { K3: { door: 'Apt 1' }, K4: { door: 'Apt 3' } }]]);
  assert.equal(b.sent('design').length, 1, 'the labels do not design the system anew');
  await answerAll();
  assert.equal(held().revision, revision + 1);
  m.showHeld(w, { filter: 'apt' });
  await settle();
  await answerAll();
  assert.deepEqual([w.matches, w.row(0).id], [2, 'K3']);

  m.edit('Door of K5', setDoor('K5', 'Apt 4'));
  m.edit('Size', setSize(31));
  await settle();
  assert.deepEqual(b.sent('design').at(-1)[2].K5, { door: 'Apt 4' }, 'labels changed with the system go with its design');
  await pause(m.LABELS_PAUSE_MS + 50);
  assert.equal(b.sent('design_labels').length, 1);
});

test('a design the back end let go is asked again once, and the windows waiting for it follow', async () => {
  const { m, b, held, answerAll } = await setUp();
  await answerAll();
  const old = held().summary.handle;
  const keys = m.keyWindows({ pageSize: 10 });
  const locks = m.lockWindows({ pageSize: 10 });
  m.showHeld(keys, {});
  m.showHeld(locks, {});
  keys.row(0);
  locks.row(15);
  await settle();
  b.forgetAll();
  await answerAll();
  assert.equal(b.sent('design').length, 2, 'two refused windows ask the design again once');
  assert.deepEqual([keys.row(0), keys.error, locks.error], [undefined, null, null]);
  await answerAll();
  const handle = held().summary.handle;
  assert.notEqual(handle, old);
  m.showHeld(keys, {});
  m.showHeld(locks, {});
  await settle();
  assert.deepEqual(b.sent('design_keys').at(-1), [handle, { first: 0, count: 10 }]);
  assert.deepEqual(b.sent('design_locks').at(-1), [handle, { first: 10, count: 10 }]);
  await answerAll();
  assert.deepEqual([keys.row(0).bitting, locks.row(15).lock.label, locks.latest.doors], [`${handle}-0`, 'L15', 2]);

  m.askAgain(old);
  await settle();
  assert.equal(b.sent('design').length, 2, 'an old handle refused late asks nothing');

  b.forgetAll();
  m.edit('Door of K3', setDoor('K3', 'Apt 1'));
  await pause(m.LABELS_PAUSE_MS + 50);
  await answerAll();
  assert.deepEqual(b.sent('design').at(-1), ['unsaved project', { size: 30 }, { K3: { door: 'Apt 1' } }],
    'labels refused for a design let go ask it again, with them');
});
