// How tall the master stacks of a design are against the most master wafers a chamber may hold
// (the project's `max_wafers`): a tall stack wants a taller cylinder and sticks more often. The back
// end counts the cylinders (rooms and entry doors, never the keys) by their fullest chamber.
import type { Project, WaferCount } from '../api/api';

export const DEFAULT_MAX_WAFERS = 3;

/** The project's most master wafers per chamber: a whole number of 1 or more, else the usual 3. */
export function maxWafersOf(p: Project | null): number {
  const stored = p?.max_wafers;
  const v = typeof stored === 'string' && /^\s*\d+\s*$/.test(stored) ? Number(stored) : stored;
  return typeof v === 'number' && Number.isInteger(v) && v >= 1 ? v : DEFAULT_MAX_WAFERS;
}

/** Why a typed value cannot be the most master wafers per chamber, or null when it can. */
export function maxWafersFault(text: string): string | null {
  const t = text.trim();
  if (t === '') return 'Enter how many master wafers a chamber may hold (1 or more).';
  return /^\d+$/.test(t) && Number(t) >= 1 ? null : `"${t}" is not a whole number of 1 or more.`;
}

export function setMaxWafers(p: Project, most: number): Project { return p.max_wafers === most ? p : { ...p, max_wafers: most }; }

/** The warning for stacks over `most` wafers, or null when none is. `wafers` is the held design's
 *  count of cylinders per number of wafers in their fullest chamber (state/held_design.ts). */
export function tallStackWarning(wafers: readonly WaferCount[], most: number): string | null {
  let over = 0;
  let tallest: WaferCount | null = null;
  for (const w of wafers) {
    if (w.wafers <= most) continue;
    over += w.cylinders;
    if (!tallest || w.wafers > tallest.wafers) tallest = w;
  }
  if (over === 0 || !tallest) return null;
  const have = over === 1 ? '1 cylinder has' : `${over.toLocaleString('en-US')} cylinders have`;
  return `${have} a chamber with more than ${most} master ${most === 1 ? 'wafer' : 'wafers'} `
    + `(the most: ${tallest.wafers}, in chamber ${tallest.chamber} of ${tallest.label}).`;
}
