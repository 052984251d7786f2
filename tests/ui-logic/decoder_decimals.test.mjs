// The caliper decoder's exact decimals and its reading of cuts (state/decimal.ts, state/decode.ts).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { load } from './load.mjs';

const dec = await load('state/decimal.ts');
const decode = await load('state/decode.ts');
const SC1 = { pins: 5, dmin: 0, dmax: 9, root0: 0.335, inc: 0.015, first: 0.231, space: 0.156 };
const KW1 = { pins: 5, dmin: 1, dmax: 7, root0: 0.329, inc: 0.023, first: 0.247, space: 0.15 };

test('decimal texts read exactly, a comma as the point; anything else is refused', () => {
  const cases = [
    ['0.26', '0.26'], [' -1,5 ', '-1.5'], ['6.6e-2', '0.066'], ['12e2', '1200'], ['.5', '0.5'], ['5.', '5'],
    ['0.1000', '0.1'], ['-0', '0'], ['', null], ['.', null], ['1.2.3', null], ['1,2,3', null], ['abc', null], ['1e', null],
  ];
  for (const [text, want] of cases) {
    const d = dec.parseDec(text);
    assert.equal(d === null ? null : dec.plain(d), want, JSON.stringify(text));
  }
});

test('rounding to places is half away from zero, exactly (no binary drift)', () => {
  const cases = [
    ['0.00125', 4, '0.0013'], ['-0.00125', 4, '-0.0013'], ['0.00124999', 4, '0.0012'], ['2.5', 0, '3'],
    ['-2.5', 0, '-3'], ['1.005', 2, '1.01'], ['7', 3, '7.000'], ['-0.0004', 3, '0.000'], ['-0.0005', 3, '-0.001'],
  ];
  for (const [text, places, want] of cases) assert.equal(dec.fixed(dec.parseDec(text), places), want, `${text} to ${places}`);
  // 0.1 + 0.2 is 0.3 here
  assert.equal(dec.plain(dec.sub(dec.parseDec('0.3'), dec.parseDec('0.1'))), '0.2');
  assert.equal(dec.plain(dec.mul(dec.decOf(0.015), dec.parseDec('25.4'))), '0.381');
});

test('a reading becomes the nearest depth; midway reads deeper and is flagged; beyond the chart is flagged', () => {
  const cut = (chart, reading, unit = 'in') => {
    const r = decode.decodeCut(chart, reading, unit);
    return decode.isDecoded(r) ? [r.depth, dec.plain(r.deviation), r.flagged] : r;
  };
  const cases = [
    [SC1, '0.335', 'in', [0, '0', false]],
    [SC1, '0.26', 'in', [5, '0', false]],
    [SC1, '0.2', 'in', [9, '0', false]],
    [SC1, '0.2625', 'in', [5, '0.0025', false]], // a sixth of a step off
    [SC1, '0.26375', 'in', [5, '0.00375', false]], // exactly a quarter step: not yet flagged
    [SC1, '0.26376', 'in', [5, '0.00376', true]], // more than a quarter step
    [SC1, '0.2675', 'in', [5, '0.0075', true]], // midway between 4 and 5: the deeper one
    [SC1, '0.36', 'in', [0, '0.025', true]],
    [SC1, '0.1', 'in', [9, '-0.1', true]],
    [SC1, '6.604', 'mm', [5, '0', false]], // 0.26 in is 6.604 mm exactly
    [KW1, '0.191', 'in', [7, '0', false]],
    [SC1, '', 'in', { empty: true }],
    [SC1, 'x', 'in', { error: 'not a number' }],
    [SC1, '-0.1', 'in', { error: 'must be above zero' }],
  ];
  for (const [chart, reading, unit, want] of cases) {
    assert.deepEqual(cut(chart, reading, unit), want, `${reading} ${unit}`);
  }
  assert.equal(decode.bittingOf([2, 4, 1, 3, 0]), '24130');
  assert.equal(decode.bittingOf([2, 10, 1]), '2-10-1');
  assert.equal(decode.rootText(SC1, 9, 'mm'), '5.08');
  assert.equal(decode.quarterStep(SC1, 'in'), '0.00375');
});

test('a chart that cannot be read against says why', () => {
  assert.equal(decode.chartProblem(SC1), null);
  assert.match(decode.chartProblem({ ...SC1, inc: 0 }), /above zero/);
  assert.match(decode.chartProblem({ ...SC1, pins: 13 }), /1 to 12/);
  assert.match(decode.chartProblem({ ...SC1, dmax: 0 }), /deepest depth/);
  assert.match(decode.chartProblem({ ...SC1, root0: NaN }), /not all numbers/);
});
