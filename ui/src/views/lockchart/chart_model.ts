// What the lock chart shows, read from the design the back end holds: the keys the filter keeps
// (rows) against the locks those keys open (columns, entry doors first), and whether one key opens
// one lock, told from the two rows alone.
import type { KeyQuery, KeyRow, LockQuery, LockRow } from '../../api/api';

/** The rows' query: the keys the shared filter keeps, in the system's order. */
export function chartKeys(filter: string): KeyQuery {
  const text = filter.trim();
  return text ? { filter: text } : {};
}

/** The columns' query: the locks some key on the rows opens (every lock without a filter). */
export function chartLocks(filter: string): LockQuery {
  return { filter: filter.trim(), opened: true };
}

/** True when the key opens the lock: the top master opens every lock; an entry door turns for every
 *  key of its group, and a room cylinder for its change key and every key above it. */
export function opens(key: KeyRow, lock: LockRow): boolean {
  if (key.level === 1) return true;
  if (lock.door) return key.path.length > 0 && key.path[0] - 1 === lock.index;
  if (key.path.length > lock.key_path.length) return false;
  return key.path.every((step, i) => lock.key_path[i] === step);
}

/** A key's row heading: its id and stamp code. */
export function keyLabel(key: KeyRow): string {
  return key.code ? `${key.id} · ${key.code}` : key.id;
}
