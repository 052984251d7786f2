// Fitting a system to its keyway's pins and numbers (state/system.ts).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { load } from './load.mjs';

const s = await load('state/system.ts');
const TABLE = { KW1: { pins: 5, dmin: 1, dmax: 7, macs: 4 }, SC4: { pins: 6, dmin: 0, dmax: 9, macs: 7 } };
// What keyway_defaults gives.
const DEFAULTS = {
  default: 'SC1',
  custom: { name: 'Custom', label: 'Custom keyway', root0: 0.335, inc: 0.015, first: 0.231, space: 0.156,
    note: 'Custom keyway.', pins: 5, dmin: 0, dmax: 9, macs: 7 },
};

test('the keyway numbers come from the table entry, else from the system as a custom keyway', () => {
  const cases = [
    [{ keyway: 'KW1', pins: 9 }, { pins: 5, dmin: 1, dmax: 7, macs: 4, custom: false }],
    [{ keyway: 'X9' }, { pins: 5, dmin: 0, dmax: 9, macs: 7, custom: true }],
    [{ keyway: 'X9', pins: '6', dmin: 1.9, dmax: ' 8 ', macs: null }, { pins: 6, dmin: 1, dmax: 8, macs: 7, custom: true }],
    [{ keyway: 'X9', pins: -2.5, dmax: 'nine' }, { pins: -2, dmin: 0, dmax: 9, macs: 7, custom: true }],
    [{}, { pins: 5, dmin: 0, dmax: 9, macs: 7, custom: true }],
  ];
  for (const [system, want] of cases) assert.deepEqual(s.keywayNumbers(system, TABLE, DEFAULTS), want, JSON.stringify(system));
  assert.deepEqual(s.keywayNumbers({}, { SC1: { pins: 4, dmin: 2, dmax: 6, macs: 3 } }, DEFAULTS),
    { pins: 4, dmin: 2, dmax: 6, macs: 3, custom: false }, 'no keyway member: the default keyway');
  const other = { default: 'KW1', custom: { ...DEFAULTS.custom, pins: 6, dmin: 1, dmax: 8, macs: 5 } };
  assert.deepEqual(s.keywayNumbers({}, TABLE, other), { pins: 5, dmin: 1, dmax: 7, macs: 4, custom: false },
    'the default keyway is the one the back end names');
  assert.deepEqual(s.keywayNumbers({ keyway: 'X9', dmax: 7 }, TABLE, other), { pins: 6, dmin: 1, dmax: 7, macs: 5, custom: true },
    'a custom keyway falls back to the back end\'s custom numbers');
  assert.equal(s.newProject(null, other).system.keyway, 'KW1');
});

test('a top master suited to the keyway: the pattern above its shallowest depth, kept inside its range', () => {
  assert.deepEqual(s.defaultTmk(5, 0, 9), [2, 4, 1, 3, 0]);
  assert.deepEqual(s.defaultTmk(7, 1, 4), [3, 4, 2, 4, 1, 3, 4]);
  assert.deepEqual(s.defaultTmk(-1, 0, 9), []);
});

test('fitting to the pins keeps cuts inside the range, replaces the others, and pads or cuts the chambers', () => {
  const system = { keyway: 'X', tmk: [9, 0, 3], chambers: [{ role: 2, opts: [5] }, { role: 3, opts: [] }] };
  const cases = [
    // pins, dmin, dmax: top master, roles
    [[5, 0, 9], [9, 0, 3, 3, 0], [2, 3, 1, 1, 1]],
    [[5, 1, 7], [3, 5, 3, 4, 1], [2, 3, 1, 1, 1]],
    [[2, 0, 9], [9, 0], [2, 3]],
    [[0, 0, 9], [], []],
    [[40, 0, 9], [9, 0, 3, 3, 0, 2, 4, 1, 3, 0, 2, 4], [2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]],
  ];
  for (const [[pins, dmin, dmax], tmk, roles] of cases) {
    const fitted = s.fitToPins(system, { pins, dmin, dmax, macs: 7, custom: true });
    assert.deepEqual(fitted.tmk, tmk, `pins ${pins}, depths ${dmin} to ${dmax}`);
    assert.deepEqual(fitted.chambers.map((c) => c.role), roles);
  }
  assert.deepEqual(system.tmk, [9, 0, 3], 'the system passed in is left alone');
});

test('a new project takes the first keyway of the table, fitted to its pins', () => {
  const p = s.newProject({ SC4: TABLE.SC4, KW1: TABLE.KW1 }, DEFAULTS);
  assert.equal(p.system.keyway, 'SC4');
  assert.deepEqual(p.system.tmk, [2, 4, 1, 3, 0, 2]);
  assert.equal(p.system.chambers.length, 6);
  const none = s.newProject(null, DEFAULTS);
  assert.equal(none.system.keyway, 'SC1');
  assert.deepEqual(none.system.tmk, [2, 4, 1, 3, 0], 'without a table: the custom keyway\'s numbers');
});
