// Labels belong to physical keys, but the file keys them by key id, and ids are positions in the
// system: a change of the system can give a key another id or stamp, or take its bitting away.
// The back end compares the held design with the changed system (label_moves); these functions
// say whether a project's labels can be moved at all and carry the labels along the moves. Pure:
// no DOM, nothing changed in place, linear in the labels (never in the keys).
import type { KeyFace, LabelMoves, Label } from '../api/api';
import { keyLevel, type LevelCounts } from './key_ids';

export type { KeyFace };

/** A labelled key whose id or stamp changes (`to` is its new face), or that leaves the system
 *  (`to` is null: its label is dropped). */
export interface LabelMove { from: KeyFace; to: KeyFace | null; label: Label }

/** A label that says something (an empty record carries nothing to follow). */
function carries(label: unknown): label is Label {
  return !!label && typeof label === 'object' && !Array.isArray(label) && Object.keys(label).length > 0;
}

/** True when some label names a key of the design `d` and says something. */
export function hasLabelledKey(labels: Record<string, Label>, d: LevelCounts | null): boolean {
  if (!d) return false;
  return Object.keys(labels).some((id) => keyLevel(id, d) !== null && carries(labels[id]));
}

/** The back end's moves with the label each carries (or drops). */
export function movesOf(labels: Record<string, Label>, answer: LabelMoves): LabelMove[] {
  return answer.moves.map((m) => ({ from: m.from, to: m.to, label: labels[m.from.id] ?? {} }));
}

/** `labels` after the moves: each moved label leaves its old id and lands on its key's new one; a
 *  dropped label leaves; every other label stays under its id. */
export function movedLabels(labels: Record<string, Label>, moves: LabelMove[]): Record<string, Label> {
  const out: Record<string, Label> = { ...labels };
  for (const m of moves) delete out[m.from.id];
  for (const m of moves) if (m.to) out[m.to.id] = m.label;
  return out;
}
