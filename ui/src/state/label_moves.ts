// Labels belong to physical keys, but the file keys them by key id, and ids are positions in the
// system: a change of the system can give a key another id or stamp, or take its bitting away.
// These functions compare the design a project's labels were written against with the design of a
// proposed system and move each label to the key with the same bitting. Pure: no DOM, nothing
// changed in place; each pass is linear in the keys of the two designs.
import type { DesignResult, KeyNode, Label } from '../api/api';

/** What is stamped and cut on a key, as the user reads it. */
export interface KeyFace { id: string; code: string; bitting: string }

/** A labelled key whose id or stamp changes (`to` is its new face), or that leaves the system
 *  (`to` is null: its label is dropped). */
export interface LabelMove { from: KeyFace; to: KeyFace | null; label: Label }

function face(n: KeyNode): KeyFace { return { id: n.id, code: n.code, bitting: n.bitting }; }

/** A label that says something (an empty record carries nothing to follow). */
function carries(label: unknown): label is Label {
  return !!label && typeof label === 'object' && !Array.isArray(label) && Object.keys(label).length > 0;
}

const byIdCache = new WeakMap<DesignResult, Map<string, number>>();
/** Where each key id of a design sits in its node list (kept with the design). */
function indexById(design: DesignResult): Map<string, number> {
  let map = byIdCache.get(design);
  if (!map) {
    map = new Map(design.nodes.map((n, i) => [n.id, i]));
    byIdCache.set(design, map);
  }
  return map;
}

/** True when some label names a key of `design` and says something. */
export function hasLabelledKey(labels: Record<string, Label>, design: DesignResult | null): boolean {
  if (!design) return false;
  const ids = indexById(design);
  return Object.keys(labels).some((id) => ids.has(id) && carries(labels[id]));
}

/**
 * The labels of `labels` moved from the keys of `before` to the keys of `after` with the same
 * bitting, and the moves the user should hear about, in the order of the keys of `before`.
 * Labels whose id is no key of `before` stay where they are, unless a moved label lands on that
 * id (then the moved one wins and the other is reported as dropped). `after` null means the new
 * system has no keys: every labelled key leaves it.
 */
export function followKeys(labels: Record<string, Label>, before: DesignResult, after: DesignResult | null):
  { labels: Record<string, Label>; moves: LabelMove[] } {
  const oldIndex = indexById(before);
  const newByBitting = new Map<string, KeyNode>((after?.nodes ?? []).map((n) => [n.bitting, n]));
  const out: Record<string, Label> = {};
  const labelled: number[] = [];
  for (const [id, label] of Object.entries(labels)) {
    const at = oldIndex.get(id);
    if (at !== undefined && carries(label)) labelled.push(at);
    else out[id] = label;
  }
  labelled.sort((a, b) => a - b);
  const moves: LabelMove[] = [];
  const taken = new Set<string>();
  for (const at of labelled) {
    const old = before.nodes[at];
    const label = labels[old.id];
    const next = newByBitting.get(old.bitting);
    // Bittings are unique in a system, so two labels never meet on one key; if they did, the
    // second would be dropped, named, rather than overwrite the first.
    if (!next || taken.has(next.id)) { moves.push({ from: face(old), to: null, label }); continue; }
    taken.add(next.id);
    const stray = out[next.id];
    if (stray !== undefined && carries(stray)) moves.push({ from: { id: next.id, code: '', bitting: '' }, to: null, label: stray });
    out[next.id] = label;
    if (next.id !== old.id || next.code !== old.code) moves.push({ from: face(old), to: face(next), label });
  }
  return { labels: out, moves };
}
