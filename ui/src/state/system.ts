// Named edits of a project's system description and the rules the page needs to make them:
// the keyway's numbers, resizing the top master and chambers to the keyway, new projects.
// Pure functions over documents: each returns a new document and leaves its argument alone.
import type { ChamberSetting, Coding, KeywayDefaults, KeywayTable, Project, System } from '../api/api';

export const CUSTOM = 'custom';

export interface KeywayNumbers { pins: number; dmin: number; dmax: number; macs: number; custom: boolean }

/** A whole number from a number or a text of one (truncated toward zero), else `fallback`. */
export function whole(value: unknown, fallback: number): number {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? Math.trunc(n) : fallback;
}

/** The numbers of the system's keyway: the table's entry, or the custom keyway's own numbers over
 *  the back end's custom ones. */
export function keywayNumbers(system: System, table: KeywayTable | null, defaults: KeywayDefaults): KeywayNumbers {
  const id = system.keyway ?? defaults.default;
  const entry = table ? table[id] : undefined;
  if (entry) return { pins: entry.pins, dmin: entry.dmin, dmax: entry.dmax, macs: entry.macs, custom: false };
  const custom = defaults.custom;
  return {
    pins: whole(system.pins, custom.pins), dmin: whole(system.dmin, custom.dmin),
    dmax: whole(system.dmax, custom.dmax), macs: whole(system.macs, custom.macs),
    custom: true,
  };
}

export function levelsOf(system: System): number { return Math.max(1, whole(system.levels, 1)); }
export function roleOf(c: ChamberSetting | undefined): number { return whole(c?.role, 1); }
export function optsOf(c: ChamberSetting | undefined): number[] {
  return (c?.opts ?? []).filter((o) => o !== null && o !== '').map((o) => whole(o, 0));
}

/** The fewest depths two cuts of one chamber must differ by when the keyway table says nothing. */
export const DEFAULT_STEP = 2;

/** What a depth of a progressed chamber is weighed against: the chamber's top master cut, the
 *  depths it already takes, the keyway's depth range and the fewest depths two cuts must differ by. */
export interface DepthContext { tmkCut: number; taken: number[]; dmin: number; dmax: number; step: number }

function stepsWord(n: number): string { return n === 1 ? 'one step' : `${n} steps`; }

/** The rules `depth` breaks, in words ("within one step of the top master cut 3"); empty when it is
 *  legal. A progressed chamber passes its setup check only with none of its depths breaking one.
 *  They come in the order the check weighs them (its message names the first): too close to the
 *  top master cut, too close to another depth taken, outside the keyway's range. The design's
 *  legal options of a chamber are one set a walk found, not every legal depth, so they cannot
 *  tell this. */
export function depthFaults(depth: number, c: DepthContext): string[] {
  const within = `within ${stepsWord(c.step - 1)} of`;
  const faults: string[] = [];
  if (Math.abs(depth - c.tmkCut) < c.step) faults.push(`${within} the top master cut ${c.tmkCut}`);
  const near = c.taken.filter((t) => t !== depth && Math.abs(depth - t) < c.step);
  if (near.length > 0) faults.push(`${within} ${near.length === 1 ? 'depth' : 'depths'} ${near.join(' and ')}, already taken`);
  if (depth < c.dmin || depth > c.dmax) faults.push(`outside the depth range ${c.dmin} to ${c.dmax}`);
  return faults;
}

/** A top master that suits a keyway: varied cuts a step or two from the bottom, inside its range. */
export function defaultTmk(pins: number, dmin: number, dmax: number): number[] {
  const pattern = [2, 4, 1, 3, 0];
  return Array.from({ length: Math.max(0, pins) }, (_, i) => Math.min(dmax, dmin + pattern[i % pattern.length]));
}

/** The top master and the chambers cut or padded to `pins` chambers. */
export function fitToPins(system: System, n: KeywayNumbers): System {
  const pins = Math.max(0, Math.min(n.pins, 12));
  const fallback = defaultTmk(pins, n.dmin, n.dmax);
  const tmk = Array.from({ length: pins }, (_, i) => {
    const cut = system.tmk[i];
    return typeof cut === 'number' && cut >= n.dmin && cut <= n.dmax ? cut : fallback[i];
  });
  const chambers = Array.from({ length: pins }, (_, i) => system.chambers[i] ?? { role: 1, opts: [] });
  return { ...system, tmk, chambers };
}

export function withSystem(p: Project, system: System): Project { return { ...p, system }; }

export function setChamber(p: Project, index: number, change: Partial<ChamberSetting>): Project {
  const chambers = p.system.chambers.slice();
  while (chambers.length <= index) chambers.push({ role: 1, opts: [] });
  chambers[index] = { ...chambers[index], ...change };
  return withSystem(p, { ...p.system, chambers });
}

/** Turns one depth of a chamber's options on or off; a new depth goes last, so the user's order stays. */
export function toggleOption(p: Project, index: number, depth: number): Project {
  const opts = optsOf(p.system.chambers[index]);
  const next = opts.includes(depth) ? opts.filter((o) => o !== depth) : [...opts, depth];
  return setChamber(p, index, { opts: next });
}

export function setTmkCut(p: Project, index: number, cut: number): Project {
  const tmk = p.system.tmk.slice();
  tmk[index] = cut;
  return withSystem(p, { ...p.system, tmk });
}

export function setCoding(p: Project, change: Partial<Coding>): Project {
  const coding: Coding = {
    enabled: true, building: '', sep: '', tmk_code: '', ...(p.system.coding ?? {}), ...change,
  };
  return withSystem(p, { ...p.system, coding });
}

/** Coding switched on in the back end's sense: absent means on; empty values mean off. */
export function codingOn(coding: Coding | null | undefined): boolean {
  if (!coding || !('enabled' in coding)) return true;
  const e = coding.enabled;
  if (e === null || e === false || e === 0 || e === '' || e === undefined) return false;
  if (Array.isArray(e)) return e.length > 0;
  if (typeof e === 'object') return Object.keys(e as object).length > 0;
  return true;
}

/** A new project: the first keyway of the table, three levels, every chamber constant until the
 *  user (or the planner) progresses some. */
export function newProject(table: KeywayTable | null, defaults: KeywayDefaults): Project {
  const ids = table ? Object.keys(table) : [];
  const keyway = ids[0] ?? defaults.default;
  const base: System = { keyway, levels: 3, tmk: [], chambers: [], coding: { enabled: true, building: '', sep: '', tmk_code: '' } };
  const system = fitToPins(base, keywayNumbers(base, table, defaults));
  return {
    name: 'New project',
    system,
    labels: {},
    existing: [],
    order: { number: '', date: '', supplier: '', contact: '', needed_by: '', ship_to: '', notes: '' },
    notes: '',
    prepared_by: '',
  };
}

/** Text of a value the back end may hand over as anything (a hostile or hand-edited file). */
export function textOf(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  try { return JSON.stringify(value); } catch { return ''; }
}
