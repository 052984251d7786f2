// Edits of a recorded system: the key tree, keys renamed and taken out, lock stacks as typed, the
// project an import becomes, an expansion appended, and the audit in the shape the view reads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { load } from './load.mjs';
import { SC1_PROJECT, SC1_SURVEY } from '../ui/survey_fixture.mjs';

const S = await load('state/survey.ts');

test('the key tree puts each key before the keys under it, in record order, and shows unreached keys last', () => {
  const tree = S.keyTree(SC1_SURVEY.keys).map((r) => `${'.'.repeat(r.depth)}${SC1_SURVEY.keys[r.index].tag}`);
  assert.deepEqual(tree, ['GM', '.A', '..A1', '..A2', '..A3', '.B', '..B1', '..B2']);
  // A key under a missing stamp and a loop are still listed once, after the tree, marked unreached.
  const broken = [...SC1_SURVEY.keys, { tag: 'X', under: 'NOPE' }, { tag: 'P', under: 'Q' }, { tag: 'Q', under: 'P' }];
  const rows = S.keyTree(broken);
  assert.equal(rows.length, broken.length);
  assert.deepEqual(rows.filter((r) => !r.reached).map((r) => broken[r.index].tag), ['X', 'P', 'Q']);
  // New keys go under the top key or a master: one with keys under it, or one whose keys are not recorded.
  assert.deepEqual(S.mastersOf(SC1_SURVEY), ['GM', 'A', 'B']);
  assert.deepEqual(S.mastersOf({ ...SC1_SURVEY, keys: [...SC1_SURVEY.keys, { tag: 'D', bitting: '95562', under: 'GM', master: true }] }), ['GM', 'A', 'B', 'D']);
});

test('an imported record becomes a new project that older readers open as a one-key system', () => {
  const p = S.projectFromSurvey(SC1_SURVEY, 'C:\\site lists\\North wing.csv', 5);
  assert.equal(p.name, 'North wing');
  assert.deepEqual(p.system, { keyway: 'SC1', levels: 1, tmk: [3, 5, 5, 6, 2], chambers: [] });
  assert.equal(p.survey, SC1_SURVEY);
  assert.equal(p.file, undefined); // opened unsaved
  const custom = { ...SC1_SURVEY, keyway: 'custom', keyway_name: 'Old site', pins: 5, dmin: 0, dmax: 9, macs: 7 };
  assert.deepEqual(S.projectFromSurvey(custom, '/a/b.csv', 5).system,
    { keyway: 'custom', keyway_name: 'Old site', pins: 5, dmin: 0, dmax: 9, macs: 7, levels: 1, tmk: [3, 5, 5, 6, 2], chambers: [] });
});

test('bittings and pin stacks read as typed', () => {
  const cases = [
    [S.readBitting(' 35562 ', 5), [3, 5, 5, 6, 2]],
    [S.readBitting('3-5-10-6-2', 5), [3, 5, 10, 6, 2]],
    [S.readBitting('3556', 5), null],
    [S.readBitting('3556x', 5), null],
    [S.readBitting('3--5-6-2', 5), null],
    [S.readStacks('', 5), null],
    [S.readStacks('3+2, 5 5 0+6, 2', 5), [{ bottom: 3, wafers: [2] }, { bottom: 5, wafers: [] }, { bottom: 5, wafers: [] }, { bottom: 0, wafers: [6] }, { bottom: 2, wafers: [] }]],
    [S.readStacks('3+0, 5, 5, 0, 2', 5), 'bad'],   // a wafer is at least 1
    [S.readStacks('3, 5, 5, 0', 5), 'bad'],
    [S.readStacks('3+, 5, 5, 0, 2', 5), 'bad'],
  ];
  for (const [got, want] of cases) assert.deepEqual(got, want);
  const stacks = [{ bottom: 3, wafers: [4] }, { bottom: 0, wafers: [3, 3] }];
  assert.deepEqual(S.readStacks(S.stacksText(stacks), 2), stacks);
});

test('a key is refused beside the field at fault', () => {
  const s = SC1_SURVEY;
  const key = (tag, bitting, under) => ({ tag, bitting, under });
  const cases = [
    [key('A4', '55567', 'A'), null, null],
    [key(' ', '55567', 'A'), null, 'tag'],
    [key('A1', '55567', 'A'), null, 'tag'],
    [key('A1', '55567', 'A'), 3, null],          // A1 kept under its own stamp
    [key('A4', '5556', 'A'), null, 'bitting'],
    [key('A4', '55567', 'AX'), null, 'under'],
    [key('A4', '55567', ''), null, 'under'],     // a second top key
    [key('GM', '35562', ''), 0, null],
    [key('A', '55562', 'A1'), 1, null],           // moving A under a key of its own is the back end's loop to name
    [key('A9', '55562', 'A'), 1, 'under'],        // renamed A under its old stamp
  ];
  for (const [k, at, field] of cases) assert.equal(S.keyFault(s, k, at, 5)?.field ?? null, field, JSON.stringify([k, at]));
});

test('a renamed key stays the key above its keys and on its locks; a taken-out key leaves its locks', () => {
  const renamed = S.withKey(SC1_PROJECT, 1, { tag: 'AA', bitting: '55562', under: 'GM', notes: '  ' });
  const s = S.surveyOf(renamed);
  assert.deepEqual(s.keys[1], { tag: 'AA', bitting: '55562', under: 'GM' });
  assert.deepEqual(s.keys.filter((k) => k.under === 'AA').map((k) => k.tag), ['A1', 'A2', 'A3']);
  assert.deepEqual(s.locks.find((l) => l.label === '101').keys, ['A1', 'AA', 'GM']);
  assert.equal(SC1_SURVEY.keys[1].tag, 'A'); // the document before is left alone

  assert.match(S.keyDeleteFault(SC1_SURVEY, 2), /2 keys stand under B/);
  assert.equal(S.keyDeleteFault(SC1_SURVEY, 7), null);
  const gone = S.surveyOf(S.withoutKey(SC1_PROJECT, 7));
  assert.deepEqual(gone.keys.map((k) => k.tag), ['GM', 'A', 'B', 'A1', 'A2', 'A3', 'B1']);
  assert.deepEqual(gone.locks.find((l) => l.label === 'Entry B').keys, ['B1', 'B', 'GM']);
});

test('a lock form records labels, keys and stacks, and names what is wrong', () => {
  const s = SC1_SURVEY;
  const cases = [
    [{ label: '104', keys: 'A, GM', chambers: '' }, null],
    [{ label: '101', keys: 'A', chambers: '' }, 'label'],
    [{ label: '104', keys: 'A; ZZ', chambers: '' }, 'keys'],
    [{ label: '104', keys: 'A', chambers: '1 2' }, 'chambers'],
  ];
  for (const [form, field] of cases) assert.equal(S.lockFault(s, form, null, 5)?.field ?? null, field, JSON.stringify(form));
  const p = S.withLock(SC1_PROJECT, 1, { label: '101', keys: 'A1 A  GM,A1', chambers: '3+2, 5, 5, 0+6, 2' }, 5);
  assert.deepEqual(S.surveyOf(p).locks[1], { label: '101', keys: ['A1', 'A', 'GM'], chambers: [
    { bottom: 3, wafers: [2] }, { bottom: 5, wafers: [] }, { bottom: 5, wafers: [] }, { bottom: 0, wafers: [6] }, { bottom: 2, wafers: [] }] });
  assert.deepEqual(S.surveyOf(S.withoutLock(p, 0)).locks.map((l) => l.label), ['101', '102', '103', '201', 'Entry B', '202']);
});

test('an accepted expansion appends its keys and locks and adds the keys to the locks they must also turn', () => {
  const underA = {
    under: 'A', master: null, chambers: [4, 5], room: 13, refused: null,
    keys: [{ tag: 'A4', bitting: '55567', under: 'A' }, { tag: 'A5', bitting: '55569', under: 'A' }],
    locks: [{ label: 'A4', keys: ['A4', 'A', 'GM'] }, { label: 'A5', keys: ['A5', 'A', 'GM'] }],
  };
  const s = S.surveyOf(S.withExpansion(SC1_PROJECT, underA, ['Store A']));
  assert.deepEqual(s.keys.slice(8), underA.keys);
  assert.deepEqual(s.locks.map((l) => l.label), ['Store A', '101', '102', '103', '201', 'Entry B', '202', 'A4', 'A5']);
  assert.deepEqual(s.locks[0].keys, ['A', 'GM', 'A4', 'A5']);
  assert.deepEqual(s.locks[1].keys, ['A1', 'A', 'GM']);

  const master = {
    under: 'GM', master: { tag: 'C', bitting: '95562', under: 'GM' }, chambers: [4, 5], room: 19, refused: null,
    keys: [{ tag: 'C1', bitting: '95564', under: 'C' }], locks: [{ label: 'C1', keys: ['C1', 'C', 'GM'] }],
  };
  assert.deepEqual(S.surveyOf(S.withExpansion(SC1_PROJECT, master, [])).keys.slice(8).map((k) => `${k.tag}<${k.under}`), ['C<GM', 'C1<C']);
  // Put on the cutting order: the master first, one of each, on the record's keyway, with its new lock.
  const ordered = S.withExpansionOrdered({ ...SC1_PROJECT, existing: [{ tag: 'OLD', qty: 2 }] }, master).existing;
  assert.deepEqual(ordered, [{ tag: 'OLD', qty: 2 },
    { qty: 1, keyway: 'SC1', bitting: '95562', tag: 'C', door: '', notes: '' },
    { qty: 1, keyway: 'SC1', bitting: '95564', tag: 'C1', door: 'C1', notes: '' }]);
  assert.equal(S.withExpansionOrdered(SC1_PROJECT, { ...master, refused: 'no room', keys: null }), SC1_PROJECT);
  // The new master was proposed turning the locks asked for, so it is listed on them with its keys.
  const onEntry = S.surveyOf(S.withExpansion(SC1_PROJECT, master, ['Entry B'])).locks.find((l) => l.label === 'Entry B');
  assert.deepEqual(onEntry.keys, ['B1', 'B', 'GM', 'B2', 'C', 'C1']);
  const refused = { under: 'B', master: null, chambers: [4, 5], room: 1, refused: 'only 1 key fits' };
  assert.equal(S.withExpansion(SC1_PROJECT, refused, []), SC1_PROJECT);
});

test('the error of a record is placed beside the keys and locks it names', () => {
  const cases = [
    ['ValueError: key 4 (A1) has an unreadable bitting', [3], [], []],
    ['ValueError: key A2 is under "AX", which is no tag of the survey', [], [], ['A2', 'AX']],
    // Stamps that are numbers name no key by its place.
    ['ValueError: key 101 is under "9", which is no key\'s tag', [], [], ['101', '9']],
    ['ValueError: key 12-3 is under itself through a loop of unders', [], [], ['12-3']],
    ["ValueError: key 5's master must be true or false, not 1", [4], [], []],
    ['ValueError: lock 7 repeats the label "101"', [], [6], ['101']],
    ['ValueError: a survey has exactly one top key (under ""), but it has 2', [], [], []],
  ];
  for (const [error, keys, locks, names] of cases) {
    const f = S.faultsIn(error);
    assert.deepEqual([[...f.keys], [...f.locks], [...f.names]], [keys, locks, names], error);
  }
  assert.equal(S.faultsIn(null).keys.size, 0);
});
