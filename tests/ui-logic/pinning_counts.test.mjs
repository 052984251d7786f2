// What the Pinning and Design views make of the held design's counts alone: the warning of chambers
// over the most master wafers (state/wafers.ts) and where the blocks of the Pinning list go
// (views/pinning/layout.ts).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { load } from './load.mjs';

const wafers = await load('state/wafers.ts');
const layout = await load('views/pinning/layout.ts');

// System X's counts: 32 rooms hold one wafer at most, the 4 entry doors four (in chamber 4).
const X = [
  { wafers: 1, cylinders: 32, doors: 0, label: 'BH-1-1', chamber: 1 },
  { wafers: 4, cylinders: 4, doors: 4, label: 'Entry BH-1-0', chamber: 4 },
];

test('the warning counts every cylinder over the most and names the first at the tallest', () => {
  const cases = [
    [X, 3, '4 cylinders have a chamber with more than 3 master wafers (the most: 4, in chamber 4 of Entry BH-1-0).'],
    [X, 4, null],
    [X, 1, '4 cylinders have a chamber with more than 1 master wafer (the most: 4, in chamber 4 of Entry BH-1-0).'],
    [[...X.slice(0, 1), { wafers: 2, cylinders: 1, doors: 0, label: '203', chamber: 5 }, ...X.slice(1)], 1,
      '5 cylinders have a chamber with more than 1 master wafer (the most: 4, in chamber 4 of Entry BH-1-0).'],
    [[{ wafers: 5, cylinders: 1, doors: 1, label: 'Entry 1', chamber: 2 }], 3,
      '1 cylinder has a chamber with more than 3 master wafers (the most: 5, in chamber 2 of Entry 1).'],
    [[{ wafers: 5, cylinders: 12345, doors: 0, label: '1', chamber: 2 }], 3,
      '12,345 cylinders have a chamber with more than 3 master wafers (the most: 5, in chamber 2 of 1).'],
    [[], 3, null],
  ];
  for (const [counts, most, want] of cases) assert.equal(wafers.tallStackWarning(counts, most), want, `most ${most}`);
});

test('the list: each kind of lock under its heading, a few blocks to a line, rooms counted past the doors', () => {
  const shape = { doors: 2, rooms: 5, perLine: 3 };
  const items = Array.from({ length: layout.itemCount(shape) + 1 }, (_, i) => layout.itemAt(shape, i));
  assert.deepEqual(items, [
    { head: 'Group / entry door cylinders (2)' },
    { door: true, first: 0, count: 2 },
    { head: 'Room cylinders — one block per cylinder (5)' },
    { door: false, first: 2, count: 3 },
    { door: false, first: 5, count: 2 },
    null,
  ]);
  assert.deepEqual(layout.itemAt({ doors: 0, rooms: 1, perLine: 3 }, 1), { door: false, first: 0, count: 1 }, 'no doors: no heading for them');
  assert.equal(layout.itemCount({ doors: 0, rooms: 0, perLine: 3 }), 0);
  assert.equal(layout.itemCount({ doors: 0, rooms: 100000, perLine: 3 }), 1 + 33334);
});

test('a line is as tall as the fullest chamber of its kind of lock', () => {
  assert.equal(layout.stackRowsOf(X, true), 5);
  assert.equal(layout.stackRowsOf(X, false), 2);
  assert.equal(layout.stackRowsOf([], false), 1, 'no wafers: the bottom pins alone');
});

test('each item is as tall as its kind: headings, lines of doors, lines of rooms', () => {
  const cases = [{ doors: 2, rooms: 5, perLine: 3 }, { doors: 0, rooms: 4, perLine: 2 }, { doors: 7, rooms: 0, perLine: 3 }, { doors: 1, rooms: 1, perLine: 1 }];
  for (const shape of cases) {
    const sizeOf = layout.itemSizes(shape, 10, 200, 100);
    const want = Array.from({ length: layout.itemCount(shape) }, (_, i) => {
      const it = layout.itemAt(shape, i);
      return 'head' in it ? 10 : it.door ? 200 : 100;
    });
    assert.deepEqual(want.map((_, i) => sizeOf(i)), want, JSON.stringify(shape));
  }
});
