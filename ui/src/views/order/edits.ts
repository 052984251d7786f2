// Named-edit bodies of the Order view and how a typed quantity reads. Pure functions over
// documents: each returns a new document and leaves its argument alone.
import type { ExistingKey, Label, Order, Project } from '../../api/api';
import { textOf } from '../../state/system';

/** A quantity field with nothing in it (a key of the system is then ordered once). */
export function blankQty(qty: unknown): boolean {
  return qty === undefined || (typeof qty === 'string' && qty.trim() === '');
}

/** Whether an existing key's quantity puts it on the order: its text, trimmed, is digits only and
 *  above 0. A blank one leaves it off (unlike a key of the system). */
export function existingOrdered(qty: unknown): boolean {
  if (qty === undefined || qty === null) return false;
  const t = textOf(qty).trim();
  return /^[0-9]+$/.test(t) && /[1-9]/.test(t);
}

export function setOrderField(p: Project, field: keyof Order, value: string): Project {
  return { ...p, order: { ...(p.order ?? {}), [field]: value } };
}

/** Sets the quantity of every key in `ids`; a blank text removes it (the key is then ordered once). */
export function setQty(p: Project, ids: readonly string[], text: string): Project {
  const labels: Record<string, Label> = { ...(p.labels ?? {}) };
  let changed = false;
  for (const id of ids) {
    const before = labels[id];
    const old = before ? before.qty : undefined;
    if (text.trim() === '' ? old === undefined : old === text) continue;
    const next: Label = { ...(before ?? {}) };
    if (text.trim() === '') delete next.qty; else next.qty = text;
    if (Object.keys(next).length === 0) delete labels[id]; else labels[id] = next;
    changed = true;
  }
  return changed ? { ...p, labels } : p;
}

/** The project's default quantities by level (an empty map when it has none, or something odd). */
export function qtyDefaultsOf(p: Project): Record<string, unknown> {
  const d = p.qty_defaults;
  return d && typeof d === 'object' && !Array.isArray(d) ? d : {};
}

/** The quantity a key with none of its own is ordered in, as text: its level's default, else "1". */
export function levelDefaultText(p: Project, level: number): string {
  const d = qtyDefaultsOf(p)[String(level)];
  return blankQty(d) ? '1' : textOf(d);
}

/** Sets the default quantity of one level, stored as a number; a blank text removes it, and the
 *  last one removed takes the member with it, so a project without defaults stays as it was. */
export function setQtyDefault(p: Project, level: number, text: string): Project {
  const key = String(level);
  const before = qtyDefaultsOf(p);
  const t = text.trim();
  if (t === '' ? !(key in before) : before[key] === Number(t)) return p;
  const next: Record<string, unknown> = { ...before };
  if (t === '') delete next[key]; else next[key] = Number(t);
  const out: Project = { ...p, qty_defaults: next };
  if (Object.keys(next).length === 0) delete out.qty_defaults;
  return out;
}

export function existingOf(p: Project): ExistingKey[] { return Array.isArray(p.existing) ? p.existing : []; }

export function setExisting(p: Project, index: number, change: Partial<ExistingKey>): Project {
  const list = existingOf(p).slice();
  if (!list[index]) return p;
  list[index] = { ...list[index], ...change };
  return { ...p, existing: list };
}

export function addExisting(p: Project, keyway: string): Project {
  return { ...p, existing: [...existingOf(p), { qty: '1', keyway, bitting: '', tag: '', door: '', notes: '' }] };
}

export function duplicateExisting(p: Project, index: number): Project {
  const list = existingOf(p).slice();
  if (!list[index]) return p;
  list.splice(index + 1, 0, { ...list[index] });
  return { ...p, existing: list };
}

export function removeExisting(p: Project, index: number): Project {
  const list = existingOf(p);
  if (!list[index]) return p;
  return { ...p, existing: list.filter((_, i) => i !== index) };
}
