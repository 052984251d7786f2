// The words of a key's row: its level, the key above it, what its "Door / opens" cell says.
import type { KeyNode, Label } from '../api/api';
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
