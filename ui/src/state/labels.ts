// Named edits of a project's door labels (`labels`: key id -> door, issued to, date, notes, qty).
// Pure functions over documents, used through state/project.ts `edit` so they undo and mark the
// project unsaved.
import type { Label, Project } from '../api/api';
import { textOf } from './system';

export type LabelField = 'door' | 'issued_to' | 'date' | 'notes' | 'qty';

export const LABEL_FIELDS: Array<{ field: LabelField; title: string }> = [
  { field: 'door', title: 'Door' },
  { field: 'issued_to', title: 'Issued to' },
  { field: 'date', title: 'Date' },
  { field: 'notes', title: 'Notes' },
  { field: 'qty', title: 'Qty' },
];

/** The labels of a project by key id (empty when it has none, or the file holds something odd). */
export function labelMap(p: Project | null): Record<string, Label> {
  const labels = p ? p.labels : undefined;
  return labels && typeof labels === 'object' && !Array.isArray(labels) ? labels : {};
}

/** The label of one key (an empty record when it has none, or the file holds something odd). */
export function labelOf(p: Project | null, id: string): Label {
  const l = (labelMap(p) as Record<string, unknown>)[id];
  return l && typeof l === 'object' && !Array.isArray(l) ? (l as Label) : {};
}

/** A field of a label as the user sees it. */
export function labelText(label: Label, field: LabelField): string { return textOf(label[field]); }

/** Why a quantity cannot be stored, or null when it can. Blank means the order's default of 1;
 *  anything but a whole number would silently drop the key from the order, so it is refused here. */
export function qtyProblem(text: string): string | null {
  const t = text.trim();
  if (t === '' || /^\d+$/.test(t)) return null;
  return 'The quantity is a whole number of keys (blank means 1, 0 leaves the key off the order).';
}

/** Sets one field of one key's label. An emptied field is removed, and an emptied label too, so
 *  the file keeps only what the user wrote. A quantity is stored as a number. */
export function setLabelField(p: Project, id: string, field: LabelField, text: string): Project {
  const before = labelOf(p, id);
  const value: string | number | undefined = field === 'qty'
    ? (text.trim() === '' ? undefined : Number(text.trim()))
    : (text === '' ? undefined : text);
  if (textOf(before[field]) === textOf(value) && (before[field] === undefined) === (value === undefined)) return p;
  const label: Label = { ...before };
  if (value === undefined) delete label[field];
  else (label as Record<string, unknown>)[field] = value;
  const labels: Record<string, Label> = { ...labelMap(p) };
  if (Object.keys(label).length === 0) delete labels[id];
  else labels[id] = label;
  return { ...p, labels };
}
