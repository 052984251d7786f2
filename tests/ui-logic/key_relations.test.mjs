// Which key opens which lock, and the lock chart built from that (state/key_rows.ts,
// views/lockchart/chart_model.ts), over a small hand-made design.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { load } from './load.mjs';
import { smallDesign } from './design_fixture.mjs';

const rows = await load('state/key_rows.ts');
const chart = await load('views/lockchart/chart_model.ts');
const d = smallDesign([2, 1]); // TMK, M1, M2, M1-1, M1-2, M2-1; rooms M1-1, M1-2, M2-1; doors M1, M2
const at = (id) => d.nodes.findIndex((n) => n.id === id);

/** Every key's row of the chart: which of `locks` it opens, as a text of 0 and 1. */
function grid(locks) {
  return Object.fromEntries(d.nodes.map((n, i) => [n.id, locks.map((l) => (chart.opens(d, i, l) ? '1' : '0')).join('')]));
}

test('a room cylinder turns for its change key and the keys above it; a door for its group and the top master', () => {
  const locks = [
    { door: false, index: 0 }, { door: false, index: 1 }, { door: false, index: 2 },
    { door: true, index: 0 }, { door: true, index: 1 },
  ];
  assert.deepEqual(grid(locks), {
    TMK: '11111',
    M1: '11010',
    M2: '00101',
    'M1-1': '10010',
    'M1-2': '01010',
    'M2-1': '00101',
  });
});

test('each lock belongs to one key: a room to its change key, a door to its group master', () => {
  assert.equal(rows.lockKey(d, { door: false, index: 2 }), at('M2-1'));
  assert.equal(rows.lockKey(d, { door: true, index: 1 }), at('M2'));
  assert.equal(rows.roomOf(d, at('M1-2')), 1);
  assert.equal(rows.roomOf(d, at('M1')), null);
  assert.equal(rows.doorOf(d, d.nodes[at('M2-1')]), 1);
  assert.equal(rows.doorOf(d, d.nodes[at('TMK')]), null);
  const { first, count } = rows.spans(d);
  assert.deepEqual([first[at('M1')], count[at('M1')]], [0, 2], 'M1 spans rooms 0 and 1');
  assert.deepEqual([first[at('M2')], count[at('M2')]], [2, 1]);
  assert.deepEqual([first[at('TMK')], count[at('TMK')]], [0, 3]);
});

test('the filter keeps keys by id, stamp code, bitting, door or holder', () => {
  const project = { system: {}, labels: { 'M1-2': { door: 'Boiler room', issued_to: 'Ann' } } };
  const ids = (text) => Array.from(rows.filteredKeys(d, project, text), (i) => d.nodes[i].id);
  assert.deepEqual(ids(''), d.nodes.map((n) => n.id));
  assert.deepEqual(ids('m2'), ['M2', 'M2-1']);
  assert.deepEqual(ids('BOILER'), ['M1-2']);
  assert.deepEqual(ids(' ann '), ['M1-2']);
  assert.deepEqual(ids('20100'), ['M1-2'], 'by bitting');
});

test('the lock chart shows the filtered keys and only the locks they open', () => {
  const model = (filter) => {
    const m = chart.chartModel(d, null, filter);
    return { rows: Array.from(m.rows, (i) => d.nodes[i].id), doors: Array.from(m.doors), rooms: Array.from(m.rooms) };
  };
  assert.deepEqual(model(''), { rows: d.nodes.map((n) => n.id), doors: [0, 1], rooms: [0, 1, 2] });
  assert.deepEqual(model('M1-2'), { rows: ['M1-2'], doors: [0], rooms: [1] });
  assert.deepEqual(model('M2'), { rows: ['M2', 'M2-1'], doors: [1], rooms: [2] });
  assert.deepEqual(model('TMK'), { rows: ['TMK'], doors: [0, 1], rooms: [0, 1, 2] });
  const m = chart.chartModel(d, null, 'M2');
  assert.equal(chart.columnCount(m), 2);
  assert.deepEqual(chart.columnLock(m, 0), { door: true, index: 1 }, 'doors come first');
  assert.deepEqual(chart.columnLock(m, 1), { door: false, index: 2 });
});
