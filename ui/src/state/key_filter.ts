// The filter text shared by the Schedule, Pinning and Lock chart views: narrowing the schedule to
// one apartment narrows the pinning and the lock chart to the same keys. What is typed is kept
// apart from the filter the views read: a letter typed while rows are being read for the last one
// waits for them, and only the newest text typed meanwhile is filtered by next.
import { Store } from './store';
import { rowsOut, whenNoRowsOut } from './rows_out';

export const keyFilter = new Store<{ text: string }>({ text: '' });
/** The text in the filter box, which may be ahead of `keyFilter` while rows are under way. */
export const typedFilter = new Store<{ text: string }>({ text: '' });

let waiting: (() => void) | null = null;

/** Filters by `text` at once. */
export function setKeyFilter(text: string): void {
  typedFilter.set({ text });
  keyFilter.set({ text });
}

/** Text typed into the filter box: filtered by at once when no rows are under way (or it is empty),
 *  otherwise once they are, together with whatever is typed before then. */
export function typeFilter(text: string): void {
  typedFilter.set({ text });
  if (text === '' || rowsOut() === 0) { setKeyFilter(text); return; }
  if (waiting) return;
  waiting = whenNoRowsOut(() => {
    waiting = null;
    keyFilter.set({ text: typedFilter.get().text });
  });
}

/** The filter's words, lower case; a row matches when it holds every word. */
export function filterWords(text: string): string[] {
  return text.toLowerCase().split(/\s+/).filter(Boolean);
}
