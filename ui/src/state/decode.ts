// The caliper decoder's arithmetic: a blade remaining measured at a cut position becomes the
// nearest depth number of the keyway's chart, where depth d leaves root0 - inc * (d - dmin).
// All of it is exact (decimal.ts): readings in millimetres are compared with the chart times 25.4.
import { decOf, mul, parseDec, plain, sub, whole, type Dec } from './decimal';

export type Unit = 'in' | 'mm';
const MM_PER_INCH: Dec = { n: 254n, s: 1 };

/** The numbers the decoder reads from a keyway (a table entry or a custom keyway). */
export interface Chart {
  pins: number; dmin: number; dmax: number; root0: number; inc: number; first: number; space: number;
}

/** One cut read back. `deviation` is the reading minus the chart's root of `depth`, in the
 *  reading's unit: above zero, more blade is left than the chart depth leaves. `steps` is the
 *  same in depth steps (more than a quarter step away from every depth is flagged). */
export interface DecodedCut {
  depth: number; deviation: Dec; steps: number; flagged: boolean; why: string;
}
export type CutResult = { empty: true } | { error: string } | DecodedCut;

function scaleOf(unit: Unit): Dec { return unit === 'mm' ? MM_PER_INCH : whole(1); }

/** The chart's blade remaining under depth d, in `unit`, exactly. */
export function rootOf(chart: Chart, depth: number, unit: Unit): Dec {
  const k = scaleOf(unit);
  return mul(sub(decOf(chart.root0), mul(decOf(chart.inc), whole(depth - chart.dmin))), k);
}

function floorDiv(a: bigint, b: bigint): bigint {
  const q = a / b;
  return (a % b !== 0n && (a < 0n) !== (b < 0n)) ? q - 1n : q;
}

/** Why a chart cannot be decoded against, or null when it can. */
export function chartProblem(chart: Chart): string | null {
  const nums = [chart.root0, chart.inc, chart.first, chart.space];
  if (nums.some((x) => typeof x !== 'number' || !Number.isFinite(x))) return 'the keyway\'s depth and space numbers are not all numbers';
  if (!(chart.inc > 0)) return 'the keyway\'s depth step (inc) must be above zero to tell depths apart';
  if (!Number.isInteger(chart.pins) || chart.pins < 1 || chart.pins > 12) return 'the keyway must have 1 to 12 cuts';
  if (!Number.isInteger(chart.dmin) || !Number.isInteger(chart.dmax) || chart.dmax <= chart.dmin) {
    return 'the keyway\'s deepest depth must be a whole number above its shallowest';
  }
  return null;
}

/** Decodes one reading (text as typed, a comma or a point as decimal mark). The nearest depth
 *  wins; a reading exactly midway between two depths reads as the deeper one, and is flagged. */
export function decodeCut(chart: Chart, reading: string, unit: Unit): CutResult {
  if (reading.trim() === '') return { empty: true };
  const m = parseDec(reading);
  if (!m) return { error: 'not a number' };
  if (m.n <= 0n) return { error: 'must be above zero' };
  const k = scaleOf(unit);
  const r = mul(decOf(chart.root0), k);
  const inc = mul(decOf(chart.inc), k);
  // steps from dmin = (r - m) / inc, as the exact ratio top / step of whole numbers
  const diff = sub(r, m);
  const s = Math.max(diff.s, inc.s);
  const top = diff.n * 10n ** BigInt(s - diff.s);
  const step = inc.n * 10n ** BigInt(s - inc.s);
  const nearest = floorDiv(2n * top + step, 2n * step);
  const last = BigInt(chart.dmax - chart.dmin);
  const kept = nearest < 0n ? 0n : nearest > last ? last : nearest;
  const off = top - kept * step; // in units of step: how far past the kept depth, deeper positive
  const depth = chart.dmin + Number(kept);
  const deviation = sub(m, sub(r, mul(inc, whole(Number(kept)))));
  const flagged = 4n * (off < 0n ? -off : off) > step;
  const steps = Number(off) / Number(step);
  let why = '';
  if (flagged) {
    if (nearest < 0n) why = `shallower than the chart's shallowest depth ${chart.dmin}`;
    else if (nearest > last) why = `deeper than the chart's deepest depth ${chart.dmax}`;
    else why = `nearer the middle between depths ${Math.min(depth, depth + Math.sign(steps))} and ` +
      `${Math.max(depth, depth + Math.sign(steps))} than to either`;
  }
  return { depth, deviation, steps, flagged, why };
}

export function isDecoded(r: CutResult): r is DecodedCut { return 'depth' in r; }

/** A bitting as the program writes it: digits run together when all are 0 to 9, else joined by "-". */
export function bittingOf(cuts: number[]): string {
  return cuts.every((c) => c >= 0 && c <= 9) ? cuts.join('') : cuts.join('-');
}

/** The reading a perfect cut of `depth` gives, as plain text in `unit` (for the chart table). */
export function rootText(chart: Chart, depth: number, unit: Unit): string { return plain(rootOf(chart, depth, unit)); }


/** A quarter of a depth step in `unit`, as plain text: the flag threshold. */
export function quarterStep(chart: Chart, unit: Unit): string {
  return plain(mul(mul(decOf(chart.inc), scaleOf(unit)), { n: 25n, s: 2 }));
}
