// The row windows the views read the held design through: its keys (filtered and sorted), its
// locks (entry doors first) and the keys beneath one key. Each asks the design again when the back
// end has let it go, and follows the held design's handle and revision through `showHeld`.
import { api, type KeyQuery, type KeyRow, type KeyWindow, type LockQuery, type LockRow, type LockWindow } from '../api/api';
import { askAgain, heldDesignStore } from './held_design';
import { RowWindows, type RowWindowsOptions } from './row_windows';

const HELD: RowWindowsOptions = { onStale: askAgain };

/** The keys a key query keeps, in its order. */
export function keyWindows(options: RowWindowsOptions = {}): RowWindows<KeyRow, KeyQuery, KeyWindow> {
  return new RowWindows((handle, query, first, count) => api.designKeys(handle, { ...query, first, count }), { ...HELD, ...options });
}

/** The entry doors, then the room cylinders, a lock query keeps. */
export function lockWindows(options: RowWindowsOptions = {}): RowWindows<LockRow, LockQuery, LockWindow> {
  return new RowWindows((handle, query, first, count) => api.designLocks(handle, { ...query, first, count }), { ...HELD, ...options });
}

/** The keys directly beneath key number `key` (0 is the top master), in the system's order. */
export function childWindows(key: number, options: RowWindowsOptions = {}): RowWindows<KeyRow, Record<string, never>, KeyWindow> {
  return new RowWindows((handle, _query, first, count) => api.designChildren(handle, key, { first, count }), { ...HELD, ...options });
}

/** Points `windows` at `query`'s rows of the held design as it stands now. */
export function showHeld<Q>(windows: Pick<RowWindows<unknown, Q>, 'select'>, query: Q): void {
  const { summary, revision } = heldDesignStore.get();
  windows.select(summary ? summary.handle : null, query, revision);
}
