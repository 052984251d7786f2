// One key of the held design found through the back end's filter, without reading the key list:
// the keys whose id, stamp code or bitting holds a text, the first of them that passes a test (an
// exact id, stamp or bitting).
import { api, isError, isStaleHandle, type KeyRow } from '../api/api';
import { askAgain } from './held_design';

/** Rows a look-up reads at once, and at most: the filter also keeps a key whose id, stamp or
 *  bitting merely holds the text ("1.2" keeps 1.2.3 and 11.2.5), mostly after the exact one. */
const PAGE = 1000;
const LOOKED_AT = 10 * PAGE;

/** The first key of the design `handle` that `filter` keeps and `exact` accepts; null when there is
 *  none, undefined when the design is no longer held (it is asked for again) or the look-up failed. */
export async function findKey(handle: string, filter: string, exact: (row: KeyRow) => boolean): Promise<KeyRow | null | undefined> {
  for (let first = 0; first < LOOKED_AT; first += PAGE) {
    const answer = await api.designKeys(handle, { filter, first, count: PAGE });
    if (isStaleHandle(answer)) { askAgain(handle); return undefined; }
    if (isError(answer) || 'cancelled' in answer) return undefined;
    const row = answer.rows.find(exact);
    if (row) return row;
    if (first + PAGE >= answer.matches) return null;
  }
  return null;
}

/** The key at `index` of the design `handle` (its id names where it stands); as findKey answers. */
export async function keyAt(handle: string, index: number): Promise<KeyRow | null | undefined> {
  const answer = await api.designKeys(handle, { first: index, count: 1 });
  if (isStaleHandle(answer)) { askAgain(handle); return undefined; }
  if (isError(answer) || 'cancelled' in answer) return undefined;
  return answer.rows[0]?.index === index ? answer.rows[0] : null;
}
