// How the user has laid out a table: the widths dragged for its columns (by column title, in
// pixels) and the column it is sorted by. Kept by the back end in the data folder (the window's
// web profile keeps nothing after exit), so a layout outlasts a restart: read once at start, and
// written on each change. A write that fails only means the layout is not kept.
import { Store } from './store';
import { api } from '../api/api';

export interface ColumnSort { column: string; descending: boolean }
export interface TableLayout { widths: Record<string, number>; sort: ColumnSort | null }

export const MIN_WIDTH = 40;
export const MAX_WIDTH = 1200;

const stores = new Map<string, Store<TableLayout>>();
/** What the data folder held at start, by table. */
let stored: Record<string, unknown> = {};

/** A stored layout, with anything odd in it (hand-edited, or from an older page) left out. */
function clean(raw: unknown): TableLayout {
  const out: TableLayout = { widths: {}, sort: null };
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return out;
  const { widths, sort } = raw as Record<string, unknown>;
  if (widths && typeof widths === 'object' && !Array.isArray(widths)) {
    for (const [title, w] of Object.entries(widths)) {
      if (typeof w === 'number' && Number.isFinite(w)) out.widths[title] = clampWidth(w);
    }
  }
  if (sort && typeof sort === 'object') {
    const { column, descending } = sort as Record<string, unknown>;
    if (typeof column === 'string') out.sort = { column, descending: descending === true };
  }
  return out;
}

/** Takes the layouts the data folder holds (the answer of `get_layout`); tables already shown
 *  take theirs at once. */
export function takeStoredLayouts(layouts: Record<string, unknown>): void {
  stored = layouts;
  for (const [table, s] of stores) s.set(clean(stored[table]));
}

/** A drag changes a width at every move of the pointer: the file is written once it rests. */
const WRITE_AFTER_MS = 250;
const writes = new Map<string, ReturnType<typeof setTimeout>>();

function write(table: string, layout: TableLayout): void {
  stored = { ...stored, [table]: layout };
  clearTimeout(writes.get(table));
  writes.set(table, setTimeout(() => { writes.delete(table); void api.setLayout(table, layout); }, WRITE_AFTER_MS));
}

export function clampWidth(px: number): number { return Math.round(Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, px))); }

export function tableLayout(table: string): Store<TableLayout> {
  let s = stores.get(table);
  if (!s) { s = new Store<TableLayout>(clean(stored[table])); stores.set(table, s); }
  return s;
}

export function setColumnWidth(table: string, title: string, px: number): void {
  const s = tableLayout(table);
  const widths = { ...s.get().widths, [title]: clampWidth(px) };
  s.set({ widths });
  write(table, s.get());
}

/** Sorts by `column`: ascending first, the other way round when the table (whose order is `shown`,
 *  its default when nothing is stored) is already sorted by it. */
export function toggleSort(table: string, column: string, shown: ColumnSort): void {
  const s = tableLayout(table);
  s.set({ sort: { column, descending: shown.column === column && !shown.descending } });
  write(table, s.get());
}
