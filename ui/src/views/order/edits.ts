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
