// Undo, redo and the unsaved mark of the open project (state/project.ts).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { load } from './load.mjs';

const doc = (name, more = {}) => ({ name, system: { keyway: 'SC1', tmk: [], chambers: [] }, ...more });
const rename = (name) => (p) => ({ ...p, name });

async function fresh() { return load('state/project.ts'); }

test('undoing every step since the file was opened clears the unsaved mark; redoing sets it again', async () => {
  const h = await fresh();
  h.openDocument(doc('A', { file: 'a.json' }));
  assert.equal(h.projectStore.get().dirty, false);
  h.edit('Name', rename('B'));
  h.edit('Notes', (p) => ({ ...p, notes: 'x' }));
  assert.equal(h.projectStore.get().dirty, true);
  assert.equal(h.undo(), 'Notes');
  assert.equal(h.projectStore.get().dirty, true, 'one step still stands');
  assert.equal(h.undo(), 'Name');
  assert.equal(h.current().name, 'A');
  assert.equal(h.projectStore.get().dirty, false, 'back at the content of the file');
  assert.equal(h.undo(), null, 'nothing left to undo');
  assert.equal(h.redo(), 'Name');
  assert.equal(h.current().name, 'B');
  assert.equal(h.projectStore.get().dirty, true);
});

test('an edit that changes nothing is no step; a new edit empties the redo stack', async () => {
  const h = await fresh();
  h.openDocument(doc('A', { file: 'a.json' }));
  assert.equal(h.edit('Same', (p) => p), null);
  assert.equal(h.projectStore.get().undo.length, 0);
  assert.equal(h.projectStore.get().dirty, false);
  h.edit('Name', rename('B'));
  h.undo();
  h.edit('Notes', (p) => ({ ...p, notes: 'y' }));
  assert.equal(h.redo(), null);
});

test('steps of one name made in quick succession are one step; steps of another name are not merged', async () => {
  const h = await fresh();
  h.openDocument(doc('A', { file: 'a.json' }));
  for (const name of ['Ab', 'Abc', 'Abcd']) h.edit('Project name', rename(name));
  h.edit('Notes', (p) => ({ ...p, notes: 'z' }));
  assert.deepEqual(h.projectStore.get().undo.map((s) => s.name), ['Project name', 'Notes']);
  h.undo();
  h.undo();
  assert.equal(h.current().name, 'A', 'the merged step takes back all the typing at once');
});

test('saving moves the mark: undoing past the save is unsaved, and undo keeps what the save stamped', async () => {
  const h = await fresh();
  h.openDocument(doc('A'), false);
  assert.equal(h.projectStore.get().dirty, true, 'a new project has no file yet');
  h.edit('Name', rename('B'));
  h.markSaved({ ...h.current(), file: 'b.json', modified: 'then' });
  assert.equal(h.projectStore.get().dirty, false);
  h.undo();
  assert.equal(h.current().name, 'A');
  assert.equal(h.current().file, 'b.json', 'the file the save gave stays');
  assert.equal(h.current().modified, 'then');
  assert.equal(h.projectStore.get().dirty, true);
  h.redo();
  assert.equal(h.projectStore.get().dirty, false, 'redo comes back to the saved content');
});

test('a locked project refuses edits, undo and redo; no project refuses edits', async () => {
  const h = await fresh();
  assert.equal(h.edit('Name', rename('B')), 'no project');
  h.openDocument(doc('A', { file: 'a.json' }));
  h.edit('Name', rename('B'));
  h.markSaved({ ...h.current(), locked: true });
  assert.equal(h.edit('Name', rename('C')), 'locked');
  assert.equal(h.undo(), null);
  assert.equal(h.current().name, 'B');
});

test('undo takes back neither a lock nor an unlock: the stamps stay as the back end last set them', async () => {
  const h = await fresh();
  h.openDocument(doc('A', { file: 'a.json', locked_at: '05 Mar 2025' }));
  h.edit('Name', rename('B'));
  const { locked_at: _gone, ...unlocked } = h.current();
  h.markSaved({ ...unlocked, modified: 'now' });
  h.undo();
  assert.equal(h.current().name, 'A');
  assert.equal('locked_at' in h.current(), false, 'the unlock stays');
  assert.equal(h.current().modified, 'now');
});

test('a file replaced under the open project makes its content unsaved', async () => {
  const h = await fresh();
  h.openDocument(doc('A', { file: 'a.json' }));
  h.markUnsaved();
  assert.equal(h.projectStore.get().dirty, true);
});
