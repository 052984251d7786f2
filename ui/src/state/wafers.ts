// How tall the master stacks of a design are against the most master wafers a chamber may hold
// (the project's `max_wafers`): a tall stack wants a taller cylinder and sticks more often. Read
// from the cylinders only (rooms and entry doors, never the keys), once per design.
import type { Cylinder, DesignResult, Project } from '../api/api';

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

/** The tallest stacks of a design: per wafer count, how many cylinders have it as their tallest
 *  chamber, and the first cylinder (entry doors first, as Pinning lists them) at the tallest. */
export interface StackHeights {
  /** cylinders[k]: how many cylinders' tallest chamber holds k wafers. */
  cylinders: number[];
  tallest: { wafers: number; label: string; chamber: number } | null;
}

const heightsOf = new WeakMap<DesignResult, StackHeights>();

function tallestChamber(cyl: Cylinder): { wafers: number; chamber: number } {
  let best = { wafers: 0, chamber: 0 };
  cyl.chambers.forEach((c, i) => { if (c.wafers.length > best.wafers) best = { wafers: c.wafers.length, chamber: i + 1 }; });
  return best;
}

export function stackHeights(design: DesignResult): StackHeights {
  let heights = heightsOf.get(design);
  if (heights) return heights;
  const cylinders: number[] = [];
  let tallest: StackHeights['tallest'] = null;
  for (const list of [design.doors, design.pinning]) {
    for (const cyl of list) {
      const t = tallestChamber(cyl);
      cylinders[t.wafers] = (cylinders[t.wafers] ?? 0) + 1;
      if (t.wafers > 0 && (!tallest || t.wafers > tallest.wafers)) tallest = { ...t, label: cyl.label };
    }
  }
  heights = { cylinders, tallest };
  heightsOf.set(design, heights);
  return heights;
}

/** The warning for stacks over `most` wafers, or null when none is. */
export function tallStackWarning(design: DesignResult, most: number): string | null {
  const { cylinders, tallest } = stackHeights(design);
  let over = 0;
  for (let k = most + 1; k < cylinders.length; k += 1) over += cylinders[k] ?? 0;
  if (over === 0 || !tallest) return null;
  const have = over === 1 ? '1 cylinder has' : `${over.toLocaleString('en-US')} cylinders have`;
  return `${have} a chamber with more than ${most} master ${most === 1 ? 'wafer' : 'wafers'} `
    + `(the most: ${tallest.wafers}, in chamber ${tallest.chamber} of ${tallest.label}).`;
}
