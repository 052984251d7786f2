// How the user has laid out a table: the widths dragged for its columns (by column title, in
// pixels) and the column it is sorted by. Kept in the page's local storage, so it outlasts a switch
// of view; a storage that refuses (full, or switched off) only means the layout is not kept.
import { Store } from './store';

export interface ColumnSort { column: string; descending: boolean }
export interface TableLayout { widths: Record<string, number>; sort: ColumnSort | null }

export const MIN_WIDTH = 40;
export const MAX_WIDTH = 1200;

const stores = new Map<string, Store<TableLayout>>();

function storageKey(table: string): string { return `tolvik.table.${table}`; }

/** The stored layout, with anything odd in it (hand-edited, or from an older page) left out. */
function read(table: string): TableLayout {
  const out: TableLayout = { widths: {}, sort: null };
  try {
    const raw: unknown = JSON.parse(window.localStorage.getItem(storageKey(table)) ?? 'null');
    if (!raw || typeof raw !== 'object') return out;
    const { widths, sort } = raw as Record<string, unknown>;
    if (widths && typeof widths === 'object') {
      for (const [title, w] of Object.entries(widths)) {
        if (typeof w === 'number' && Number.isFinite(w)) out.widths[title] = clampWidth(w);
      }
    }
    if (sort && typeof sort === 'object') {
      const { column, descending } = sort as Record<string, unknown>;
      if (typeof column === 'string') out.sort = { column, descending: descending === true };
    }
  } catch { /* no storage, or not JSON: the default layout */ }
  return out;
}

function write(table: string, layout: TableLayout): void {
  try { window.localStorage.setItem(storageKey(table), JSON.stringify(layout)); } catch { /* not kept */ }
}

export function clampWidth(px: number): number { return Math.round(Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, px))); }

export function tableLayout(table: string): Store<TableLayout> {
  let s = stores.get(table);
  if (!s) { s = new Store<TableLayout>(read(table)); stores.set(table, s); }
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
