// Which key opens which lock: the lock chart's rule over a key's row and a lock's row as the held
// design's windows give them (views/lockchart/chart_model.ts), over a small hand-made design.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { load } from './load.mjs';
import { smallDesign } from './design_fixture.mjs';

const chart = await load('views/lockchart/chart_model.ts');
const d = smallDesign([2, 1]); // TMK, M1, M2, M1-1, M1-2, M2-1; rooms M1-1, M1-2, M2-1; doors M1, M2
const at = (id) => d.nodes.findIndex((n) => n.id === id);

/** A lock's row as design_locks gives it: a door belongs to its group master (keys 1, 2, … after
 *  the top master), a room cylinder to its change key (change keys come last, one per cylinder). */
function lockRow(door, index) {
  const key = door ? 1 + index : d.nodes.length - d.pinning.length + index;
  const lock = door ? d.doors[index] : d.pinning[index];
  return { lock, door, index, key, key_id: d.nodes[key].id, key_path: d.nodes[key].path };
}

/** Every key's row of the chart: which of `locks` it opens, as a text of 0 and 1. */
function grid(locks) {
  return Object.fromEntries(d.nodes.map((n, i) => [n.id, locks.map((l) => (chart.opens({ ...n, index: i }, l) ? '1' : '0')).join('')]));
}

test('a room cylinder turns for its change key and the keys above it; a door for its group and the top master', () => {
  const locks = [lockRow(false, 0), lockRow(false, 1), lockRow(false, 2), lockRow(true, 0), lockRow(true, 1)];
  assert.deepEqual(grid(locks), {
    TMK: '11111',
    M1: '11010',
    M2: '00101',
    'M1-1': '10010',
    'M1-2': '01010',
    'M2-1': '00101',
  });
});
