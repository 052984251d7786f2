// The keyway table's working copy in the Keyways view (views/keyways/draft.ts).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { load } from './load.mjs';

const TABLE = {
  SC1: { name: 'Schlage SC1', pins: 5, dmin: 0, dmax: 9, macs: 7, root0: 0.335, inc: 0.015, first: 0.231, space: 0.156 },
  KW1: { name: 'Kwikset KW1', pins: 5, dmin: 1, dmax: 7, macs: 4, root0: 0.329, inc: 0.023, first: 0.247, space: 0.15, x_own: 'kept' },
};
// The custom keyway's record as keyway_defaults gives it.
const CUSTOM = { name: 'Custom', label: 'Custom keyway', root0: 0.335, inc: 0.015, first: 0.231, space: 0.156,
  note: 'Custom keyway.', pins: 5, dmin: 0, dmax: 9, macs: 7 };

test('new entries and copies get free ids, land where they belong and are selected', async () => {
  const k = await load('views/keyways/draft.ts');
  k.startFrom(TABLE);
  const ids = () => k.draftStore.get().entries.map((e) => e.id);
  const a = k.addEntry(CUSTOM);
  const b = k.addEntry(CUSTOM);
  assert.deepEqual(ids(), ['SC1', 'KW1', 'NEW1', 'NEW2']);
  assert.equal(k.draftStore.get().selected, b);
  const first = k.draftStore.get().entries[0].uid;
  k.duplicate(first);
  k.duplicate(first);
  assert.deepEqual(ids(), ['SC1', 'SC1-copy2', 'SC1-copy', 'KW1', 'NEW1', 'NEW2']);
  assert.equal(k.draftStore.get().entries[2].record.name, 'Schlage SC1 (copy)');
  const fresh = k.draftStore.get().entries.find((e) => e.uid === a).record;
  assert.deepEqual([fresh.pins, fresh.dmin, fresh.dmax, fresh.macs, fresh.root0, fresh.verified], [5, 0, 9, 7, 0.335, false],
    'a new entry starts from the custom keyway\'s numbers, unverified');
  k.remove(b);
  assert.equal(k.draftStore.get().selected, a, 'removing the last entry selects the one before');
  assert.equal(k.draftStore.get().dirty, true);
  k.startFrom(TABLE);
  assert.equal(k.draftStore.get().dirty, false);
  assert.deepEqual(ids(), ['SC1', 'KW1']);
});

test('before a save: ids given and distinct, numbers given; the table converts typed numbers and keeps unknown members', async () => {
  const k = await load('views/keyways/draft.ts');
  k.startFrom(TABLE);
  const [sc1, kw1] = k.draftStore.get().entries;
  assert.equal(k.localRefusal(k.draftStore.get().entries), null);
  k.setId(kw1.uid, ' SC1 ');
  assert.deepEqual(k.localRefusal(k.draftStore.get().entries), { uid: kw1.uid, member: 'id', text: 'Another entry already has the id "SC1".' });
  k.setId(kw1.uid, 'KW1');
  k.setMember(sc1.uid, 'inc', '  ');
  assert.deepEqual(k.localRefusal(k.draftStore.get().entries), { uid: sc1.uid, member: 'inc', text: 'Give inc a number.' });
  k.setMember(sc1.uid, 'inc', '0,02');
  k.setMember(sc1.uid, 'pins', '6x');
  const table = k.tableOf(k.draftStore.get().entries);
  assert.equal(table.SC1.inc, 0.02);
  assert.equal(table.SC1.pins, '6x', 'text that is no number goes as typed, for the back end to refuse');
  assert.equal(table.KW1.x_own, 'kept');
  assert.deepEqual(Object.keys(table), ['SC1', 'KW1']);
});

test('the back end\'s refusal is placed beside the entry with the longest id it names and the member after it', async () => {
  const k = await load('views/keyways/draft.ts');
  k.startFrom({ KW: TABLE.KW1, 'KW 1': TABLE.KW1 });
  const [kw, kw1] = k.draftStore.get().entries;
  const cases = [
    ['ValueError: keyway KW 1 pins must be a number, got x', kw1.uid, 'pins'],
    ['ValueError: keyway KW dmin must be a number', kw.uid, 'dmin'],
    ['ValueError: keyway KW 1 has depths 9 to 1', kw1.uid, 'dmax'],
    ['ValueError: keyway KW 1 is odd', kw1.uid, null],
    ['something else went wrong', null, null],
  ];
  for (const [text, uid, member] of cases) assert.deepEqual(k.placeRefusal(k.draftStore.get().entries, text), { uid, member, text });
});

test('verified and sfic are read as the back end reads them', async () => {
  const k = await load('views/keyways/draft.ts');
  const cases = [[undefined, true, true], [null, false, false], [false, true, false], [0, true, false], ['', true, false],
    [[], true, false], [{}, true, false], ['no', false, true], [[0], false, true], [1, false, true]];
  for (const [v, missing, want] of cases) assert.equal(k.truthy(v, missing), want, JSON.stringify(v));
});
