// The Keyways view's working copy of the keyway table. Edits here are not project edits: they
// live in this store, outside the project's undo history, until the user saves the table (or
// throws the edits away). The store outlives the view, so switching views keeps unsaved edits.
import { Store } from '../../state/store';
import type { KeywayRecord, KeywayTable } from '../../api/api';

export const INT_MEMBERS = ['pins', 'dmin', 'dmax', 'macs'] as const;
export const FLOAT_MEMBERS = ['root0', 'inc', 'first', 'space'] as const;
export const KNOWN_MEMBERS = ['name', 'label', 'blank', 'pins', 'dmin', 'dmax', 'macs', 'root0', 'inc', 'first', 'space',
  'verified', 'note', 'sfic'];

export interface DraftEntry {
  /** Stable while the entry is edited, even when its id changes. */
  uid: number;
  id: string;
  /** Members as the back end sent them, or as typed (numbers stay text until saved). */
  record: Record<string, unknown>;
  /** Not in the saved table yet (added or duplicated here). */
  fresh: boolean;
}

/** Why the last save was refused, placed beside the entry (and member) it names. */
export interface Refusal { uid: number | null; member: string | null; text: string }

export interface DraftState {
  /** The table the working copy started from (the page's active table). */
  base: KeywayTable | null;
  entries: DraftEntry[];
  selected: number | null;
  dirty: boolean;
  refusal: Refusal | null;
}

export const draftStore = new Store<DraftState>({ base: null, entries: [], selected: null, dirty: false, refusal: null });
let nextUid = 1;

/** Starts the working copy afresh from a table (after a load, a save or a reset). */
export function startFrom(table: KeywayTable | null, keepSelection = true): void {
  const { entries, selected } = draftStore.get();
  const selectedId = entries.find((e) => e.uid === selected)?.id;
  const next = Object.entries(table ?? {}).map(([id, record]) => ({ uid: nextUid++, id, record: { ...record }, fresh: false }));
  const again = keepSelection ? next.find((e) => e.id === selectedId) : undefined;
  draftStore.set({ base: table, entries: next, selected: (again ?? next[0])?.uid ?? null, dirty: false, refusal: null });
}

function update(entries: DraftEntry[], selected = draftStore.get().selected): void {
  const { refusal } = draftStore.get();
  draftStore.set({ entries, selected, dirty: true, refusal: refusal && entries.some((e) => e.uid === refusal.uid) ? refusal : null });
}

export function select(uid: number): void { draftStore.set({ selected: uid }); }

export function setMember(uid: number, member: string, value: unknown): void {
  const entries = draftStore.get().entries.map((e) => (e.uid === uid ? { ...e, record: { ...e.record, [member]: value } } : e));
  const { refusal } = draftStore.get();
  update(entries);
  // The refusal goes once its member is edited; one that names only the entry stays until the next save.
  if (refusal && refusal.uid === uid && refusal.member === member) draftStore.set({ refusal: null });
}

export function setId(uid: number, id: string): void {
  update(draftStore.get().entries.map((e) => (e.uid === uid ? { ...e, id } : e)));
  const { refusal } = draftStore.get();
  if (refusal && refusal.uid === uid && refusal.member === 'id') draftStore.set({ refusal: null });
}

function freeId(stem: string): string {
  const ids = new Set(draftStore.get().entries.map((e) => e.id));
  for (let i = 1; ; i += 1) { const id = i === 1 && stem !== 'NEW' ? stem : `${stem}${i}`; if (!ids.has(id)) return id; }
}

/** A new entry with the custom keyway's numbers (`custom`, the back end's custom keyway), marked
 *  unverified until checked against a chart. */
export function addEntry(custom: KeywayRecord): number {
  const uid = nextUid++;
  const entry: DraftEntry = {
    uid, id: freeId('NEW'), fresh: true,
    record: {
      name: 'New keyway', label: '', blank: '', pins: custom.pins, dmin: custom.dmin, dmax: custom.dmax,
      macs: custom.macs, root0: custom.root0, inc: custom.inc, first: custom.first,
      space: custom.space, verified: false, note: '', sfic: false,
    },
  };
  update([...draftStore.get().entries, entry], uid);
  return uid;
}

export function duplicate(uid: number): number | null {
  const { entries } = draftStore.get();
  const at = entries.findIndex((e) => e.uid === uid);
  if (at < 0) return null;
  const src = entries[at];
  const copy: DraftEntry = {
    uid: nextUid++, id: freeId(`${src.id}-copy`), fresh: true,
    record: { ...src.record, name: `${String(src.record.name ?? src.id)} (copy)`, label: '' },
  };
  update([...entries.slice(0, at + 1), copy, ...entries.slice(at + 1)], copy.uid);
  return copy.uid;
}

export function remove(uid: number): void {
  const { entries } = draftStore.get();
  const at = entries.findIndex((e) => e.uid === uid);
  if (at < 0) return;
  const rest = entries.filter((e) => e.uid !== uid);
  update(rest, (rest[at] ?? rest[at - 1])?.uid ?? null);
}

/** How the back end reads `verified` and `sfic`: false, 0, an empty text, list or map count as
 *  false; a missing member counts as `missing` (a missing `verified` is verified). */
export function truthy(v: unknown, missing = false): boolean {
  if (v === undefined || v === null) return missing;
  return !(v === false || v === 0 || v === '' || (Array.isArray(v) && v.length === 0)
    || (typeof v === 'object' && Object.keys(v).length === 0));
}

/** A typed number as the back end should get it: a number when it reads as one (a comma taken as
 *  the decimal mark), else the text as typed, which the back end refuses with its own message. */
export function numberOrText(value: unknown): unknown {
  if (typeof value !== 'string') return value;
  const t = value.trim().replace(',', '.');
  const n = t === '' ? NaN : Number(t);
  return Number.isFinite(n) && /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(t) ? n : value;
}

/** The page's own checks before a save: ids present and distinct, numbers given. */
export function localRefusal(entries: DraftEntry[]): Refusal | null {
  const seen = new Map<string, number>();
  for (const e of entries) {
    const id = e.id.trim();
    if (id === '') return { uid: e.uid, member: 'id', text: 'Give this keyway an id.' };
    if (seen.has(id)) return { uid: e.uid, member: 'id', text: `Another entry already has the id "${id}".` };
    seen.set(id, e.uid);
    for (const m of [...INT_MEMBERS, ...FLOAT_MEMBERS]) {
      const v = e.record[m];
      if (v === undefined || v === null || (typeof v === 'string' && v.trim() === '')) {
        return { uid: e.uid, member: m, text: `Give ${m} a number.` };
      }
    }
  }
  return null;
}

/** The table to save: entries in order, numbers converted, members the program does not know kept. */
export function tableOf(entries: DraftEntry[]): Record<string, Record<string, unknown>> {
  const table: Record<string, Record<string, unknown>> = {};
  for (const e of entries) {
    const record: Record<string, unknown> = {};
    for (const [k, v] of Object.entries(e.record)) {
      record[k] = (INT_MEMBERS as readonly string[]).includes(k) || (FLOAT_MEMBERS as readonly string[]).includes(k) ? numberOrText(v) : v;
    }
    table[e.id.trim()] = record;
  }
  return table;
}

/** Places the back end's refusal ("ValueError: keyway NEW1 pins must be a number, ...") beside the
 *  entry it names (the longest id that fits) and the member named after the id. */
export function placeRefusal(entries: DraftEntry[], text: string): Refusal {
  let best: DraftEntry | null = null;
  for (const e of entries) {
    const id = e.id.trim();
    const at = text.indexOf(`keyway ${id} `);
    if (at >= 0 && (!best || id.length > best.id.trim().length)) best = e;
  }
  if (!best) return { uid: null, member: null, text };
  const after = text.slice(text.indexOf(`keyway ${best.id.trim()} `) + `keyway ${best.id.trim()} `.length);
  const word = after.split(/\s/)[0];
  const member = KNOWN_MEMBERS.includes(word) ? word : after.startsWith('has depths') ? 'dmax' : null;
  return { uid: best.uid, member, text };
}
