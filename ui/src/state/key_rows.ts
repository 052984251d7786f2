// Lazy views of one design result for the Schedule, Pinning and Lock chart: what each key opens,
// which cylinder belongs to which key, and the filter. A design of a 100,000-key system is held
// once; these helpers keep small per-design caches (WeakMap, dropped with the design) instead of
// copying it, and each filter change is one pass over the keys.
import type { Cylinder, DesignResult, KeyNode, Label, Project } from '../api/api';
import { labelOf } from './labels';
import { textOf } from './system';

/** The schedule's word for a key's level: "Top master", "Master" (or "Master L2" in systems of
 *  more than three levels) and "Change". */
export function levelName(node: KeyNode, levels: number): string {
  if (node.level === 1) return 'Top master';
  if (node.kind === 'Change') return 'Change';
  return levels > 3 ? `Master L${node.level}` : 'Master';
}

/** The key a key stands under, with that key's stamp code ("M2-1 · 110"); empty for the top master. */
export function underText(node: KeyNode): string {
  if (!node.parent) return '';
  return node.parent_code ? `${node.parent} · ${node.parent_code}` : node.parent;
}

/** Whether a key's "Door / opens" cell lists the change keys it opens: a master (or top master)
 *  that opens any and has no door of its own. */
export function showsOpens(node: KeyNode, label: Label): boolean {
  return node.kind !== 'Change' && node.opens.length > 0 && textOf(label.door).trim() === '';
}

/** What a key's "Door / opens" cell says: its door, or for a master without one the change keys it
 *  opens. Long lists are cut after `max` entries, with how many more there are (`total` in all: a
 *  held design's row carries only the first few). */
export function opensText(node: KeyNode, label: Label, max = 16, total = node.opens.length): string {
  if (showsOpens(node, label)) {
    const shown = node.opens.slice(0, max).join('  ');
    return total > max ? `${shown}  … ${total - max} more` : shown;
  }
  return textOf(label.door);
}

/** Index of the first change key in the node list: change keys come last, one per room cylinder. */
export function firstChange(d: DesignResult): number { return d.nodes.length - d.pinning.length; }

/** The room cylinder of a change key (null for a master or the top master of a larger system). */
export function roomOf(d: DesignResult, index: number): number | null {
  const base = firstChange(d);
  return index >= base && d.nodes[index].level === d.levels ? index - base : null;
}

/** The entry door a key opens (its level-2 ancestor's door), or null; the top master opens all. */
export function doorOf(d: DesignResult, node: KeyNode): number | null {
  if (d.doors.length === 0 || node.level < 2) return null;
  const k = node.path[0] - 1;
  return k >= 0 && k < d.doors.length ? k : null;
}

/** True when `key` opens the lock: a room cylinder turns for its change key and every key above
 *  it; an entry door for the top master and every key of its group. */
export function opensRoom(key: KeyNode, change: KeyNode): boolean {
  if (key.path.length > change.path.length) return false;
  for (let i = 0; i < key.path.length; i += 1) if (key.path[i] !== change.path[i]) return false;
  return true;
}
export function opensDoor(key: KeyNode, door: number): boolean {
  return key.level === 1 || key.path[0] - 1 === door;
}

interface Spans { first: Int32Array; count: Int32Array }
const spanCache = new WeakMap<DesignResult, Spans>();

/** For every key, the first room cylinder beneath it and how many: the change keys of a master
 *  stand together in node order, so its cylinders are one run. */
export function spans(d: DesignResult): Spans {
  let s = spanCache.get(d);
  if (s) return s;
  const n = d.nodes.length;
  const first = new Int32Array(n).fill(-1);
  const count = new Int32Array(n);
  const base = firstChange(d);
  const index = new Map<string, number>();
  d.nodes.forEach((node, i) => index.set(node.id, i));
  for (let c = 0; c < d.pinning.length; c += 1) {
    let i: number | undefined = base + c;
    while (i !== undefined && i >= 0) {
      if (first[i] < 0) first[i] = c;
      count[i] += 1;
      const parent: string | null = d.nodes[i].parent;
      i = parent === null ? undefined : index.get(parent);
    }
  }
  s = { first, count };
  spanCache.set(d, s);
  return s;
}

const hayCache = new WeakMap<DesignResult, string[]>();
function hayOf(d: DesignResult): string[] {
  let h = hayCache.get(d);
  if (!h) {
    h = d.nodes.map((n) => `${n.id}\n${n.code}\n${n.bitting}`.toLowerCase());
    hayCache.set(d, h);
  }
  return h;
}

/** The label texts the filter looks at (door and holder), lower case, by key id. */
function labelHays(p: Project | null): Map<string, string> {
  const out = new Map<string, string>();
  const labels = p && p.labels && typeof p.labels === 'object' ? p.labels : {};
  for (const id of Object.keys(labels)) {
    const l = labelOf(p, id);
    const hay = `${textOf(l.door)}\n${textOf(l.issued_to)}`.toLowerCase();
    if (hay.trim()) out.set(id, hay);
  }
  return out;
}

/** A test for "this key matches the filter" over id, stamp code, bitting, door and holder; null
 *  when the filter is empty (everything matches). */
export function keyMatcher(d: DesignResult, p: Project | null, text: string): ((index: number) => boolean) | null {
  const q = text.trim().toLowerCase();
  if (!q) return null;
  const hay = hayOf(d);
  const labels = labelHays(p);
  return (i) => {
    if (hay[i].includes(q)) return true;
    const l = labels.size > 0 ? labels.get(d.nodes[i].id) : undefined;
    return l !== undefined && l.includes(q);
  };
}

/** The keys shown: indices into the node list (every key when the filter is empty), in node order
 *  or in the given `order` of all node indices (a sorted schedule). */
export function filteredKeys(d: DesignResult, p: Project | null, text: string, onlyMacs = false,
  order: Int32Array | null = null): Int32Array {
  const match = keyMatcher(d, p, text);
  const n = d.nodes.length;
  const out = new Int32Array(n);
  let k = 0;
  for (let j = 0; j < n; j += 1) {
    const i = order ? order[j] : j;
    if (onlyMacs && d.nodes[i].macs === 'ok') continue;
    if (match && !match(i)) continue;
    out[k++] = i;
  }
  return out.subarray(0, k);
}

/** Keys that break MACS, counted once per design. */
const macsCache = new WeakMap<DesignResult, number>();
export function macsBreaks(d: DesignResult): number {
  let c = macsCache.get(d);
  if (c === undefined) {
    c = 0;
    for (const n of d.nodes) if (n.macs !== 'ok') c += 1;
    macsCache.set(d, c);
  }
  return c;
}

/** A lock of the system: a room cylinder (index into `pinning`) or an entry door (into `doors`). */
export interface Lock { door: boolean; index: number }
export function lockCylinder(d: DesignResult, lock: Lock): Cylinder {
  return lock.door ? d.doors[lock.index] : d.pinning[lock.index];
}
/** The key a lock belongs to: a room cylinder's change key, a door's group master. */
export function lockKey(d: DesignResult, lock: Lock): number {
  return lock.door ? 1 + lock.index : firstChange(d) + lock.index;
}
