// One key of the held design found through the back end's filter, without reading the key list:
// the keys whose id, stamp code or bitting holds a text, the first of them that passes a test (an
// exact id, stamp or bitting).
import { api, isError, isStaleHandle, type KeyRow } from '../api/api';
import { askAgain } from './held_design';

/** Rows a look-up reads at most: the filter keeps a key whose id or stamp merely holds the text
 *  ("CK 3" keeps CK 30 to CK 39), and the exact one comes first among them in the system's order. */
const LOOKED_AT = 1000;

/** The first key of the design `handle` that `filter` keeps and `exact` accepts; null when there is
 *  none, undefined when the design is no longer held (it is asked for again) or the look-up failed. */
export async function findKey(handle: string, filter: string, exact: (row: KeyRow) => boolean): Promise<KeyRow | null | undefined> {
  const answer = await api.designKeys(handle, { filter, count: LOOKED_AT });
  if (isStaleHandle(answer)) { askAgain(handle); return undefined; }
  if (isError(answer) || 'cancelled' in answer) return undefined;
  return answer.rows.find(exact) ?? null;
}
