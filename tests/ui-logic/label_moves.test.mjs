// Key ids read without the key list (state/key_ids.ts) and labels carried along the back end's
// moves (state/label_moves.ts), as the system check before an edit uses them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadTogether } from './load.mjs';

const m = await loadTogether('state/key_ids.ts', 'state/label_moves.ts', 'state/audit_words.ts', 'state/lock_doors.ts');

// The sample's counts: the top master, 8 masters, 32 change keys.
const SAMPLE = { levels: 3, counts: { 1: 1, 2: 8, 3: 32 } };

test('a key id names a key of the design, at its level, only within its level\'s count', () => {
  const cases = [
    ['TMK', SAMPLE, 1], ['M2-1', SAMPLE, 2], ['M2-8', SAMPLE, 2], ['M2-9', SAMPLE, null], ['M3-1', SAMPLE, null],
    ['CK 1', SAMPLE, 3], ['CK 32', SAMPLE, 3], ['CK 33', SAMPLE, null], ['CK 0', SAMPLE, null], ['CK 01', SAMPLE, null],
    ['ck 1', SAMPLE, null], ['CK 1 ', SAMPLE, null], ['M1-1', SAMPLE, null], ['', SAMPLE, null], ['nobody', SAMPLE, null],
    ['TMK', { levels: 1, counts: { 1: 1 } }, 1], ['CK 1', { levels: 1, counts: { 1: 1 } }, null],
    ['M3-4', { levels: 4, counts: { 1: 1, 2: 2, 3: 4, 4: 8 } }, 3], ['CK 8', { levels: 4, counts: { 1: 1, 2: 2, 3: 4, 4: 8 } }, 4],
  ];
  for (const [id, design, level] of cases) assert.equal(m.keyLevel(id, design), level, id);
});

test('a key id says where its key stands in the node list', () => {
  const four = { levels: 4, counts: { 1: 1, 2: 2, 3: 4, 4: 8 } };
  const cases = [['TMK', SAMPLE, 0], ['M2-1', SAMPLE, 1], ['M2-8', SAMPLE, 8], ['CK 1', SAMPLE, 9], ['CK 32', SAMPLE, 40],
    ['CK 33', SAMPLE, null], ['M3-1', four, 3], ['M3-4', four, 6], ['CK 1', four, 7], ['CK 8', four, 14], ['1.2.3', four, null]];
  for (const [id, design, index] of cases) assert.equal(m.keyIndex(id, design), index, id);
});

test('only a label that says something on a key of the design can move', () => {
  assert.equal(m.hasLabelledKey({ 'CK 1': { door: 'A' } }, SAMPLE), true);
  assert.equal(m.hasLabelledKey({ 'CK 1': {} }, SAMPLE), false);
  assert.equal(m.hasLabelledKey({ 'CK 99': { door: 'A' }, nobody: { door: 'B' } }, SAMPLE), false);
  assert.equal(m.hasLabelledKey({ 'CK 1': { door: 'A' } }, null), false);
});

const face = (id, code = '', bitting = '') => ({ id, code, bitting });

test('labels follow the moves: swapped ids keep both labels, a dropped label and a stray leave, the rest stay', () => {
  const labels = { 'CK 1': { door: 'one' }, 'CK 4': { door: 'four' }, 'CK 5': { door: 'five' }, 'CK 9': { door: 'stray' },
    'CK 7': { door: 'restamped' }, 'CK 8': { door: 'eight' }, 'CK 2': {}, nobody: { door: 'kept' } };
  const answer = { handle: 'd1', problem: null, moves: [
    { from: face('CK 1', '111', '40132'), to: face('CK 4', '114', '40132') },
    { from: face('CK 4', '114', '40138'), to: face('CK 1', '111', '40138') },
    { from: face('CK 5', '121', '42132'), to: null },
    { from: face('CK 7', '123', '42136'), to: face('CK 7', '223', '42136') },
    { from: face('CK 9'), to: null },
    { from: face('CK 8', '124', '42138'), to: face('CK 9', '131', '42138') },
  ] };
  const moves = m.movesOf(labels, answer);
  assert.deepEqual(moves.map((x) => x.label.door), ['one', 'four', 'five', 'restamped', 'stray', 'eight']);
  assert.deepEqual(m.movedLabels(labels, moves), {
    'CK 4': { door: 'one' }, 'CK 1': { door: 'four' }, 'CK 7': { door: 'restamped' }, 'CK 2': {}, nobody: { door: 'kept' },
    'CK 9': { door: 'eight' },
  });
  assert.deepEqual(labels['CK 1'], { door: 'one' }, 'the labels given are not changed');
});

test('the lost key as text: every lock listed, or the first ones and how many more', () => {
  const lock = (i) => ({ label: String(100 + i), kind: i % 2 ? 'door' : 'room', designed: i === 0 });
  const answer = { handle: 'd1', cuts: [], key: 'CK 1', locks: 3, own: 1 };
  const whole = m.lostKeyText('Cedar', '40132', answer, [0, 1, 2].map(lock), new Map([['100', 'Hall']])).split('\n');
  assert.deepEqual(whole.slice(1, 3), ['Lost key: CK 1 (40132)', 'It turns 3 locks: 1 pinned for it, 2 not.']);
  assert.deepEqual(whole.slice(5), ['100\tRoom\tHall\tyes', '101\tEntry door\t\tno', '102\tRoom\t\tno', '']);
  const many = { ...answer, locks: 6001 };
  const cut = m.lostKeyText('Cedar', '40132', many, [0, 1].map(lock), new Map()).split('\n');
  assert.equal(cut[cut.length - 2], 'and 5,999 more locks, not listed here');
});

test('a key names its locks: an entry door for a group master, a room for a change key', () => {
  const summary = { ...SAMPLE, doors: 8 };
  const row = (index, level, id, code) => ({ index, level, id, code });
  assert.deepEqual(m.lockLabelsOf(row(1, 2, 'M2-1', '110'), summary), ['Entry 110']);
  assert.deepEqual(m.lockLabelsOf(row(8, 2, 'M2-8', ''), summary), ['Entry M2-8']);
  assert.deepEqual(m.lockLabelsOf(row(9, 3, 'CK 1', '111'), summary), ['111']);
  assert.deepEqual(m.lockLabelsOf(row(0, 1, 'TMK', ''), summary), []);
  assert.deepEqual(m.lockLabelsOf(row(2, 2, 'M2-2', ''), { ...summary, doors: 1 }), []);
});
