// The ids of a run of keys of the held design, for setting many quantities at once: read a window
// of up to 1000 keys at a time, and only for a run the page may set in one step.
import { api, isCancelled, isError, isStaleHandle, type DesignSummary, type KeyQuery } from '../../api/api';
import { askAgain } from '../../state/held_design';

/** The most keys one "Set" changes: above it a level's default quantity says the same in one field. */
export const BULK_MOST = 5000;
const WINDOW = 1000;

/** Keys `first` to `first + count` of the list `query` keeps. */
export interface KeyRun { query: KeyQuery; first: number; count: number }

/** The keys of one level: in the system's order the levels follow each other, the top master first. */
export function levelRange(summary: Pick<DesignSummary, 'counts'>, level: number): KeyRun {
  let first = 0;
  for (let l = 1; l < level; l += 1) first += summary.counts[String(l)] ?? 0;
  return { query: {}, first, count: summary.counts[String(level)] ?? 0 };
}

/** The ids of the run's keys, or why they could not be read (in words). */
export async function keyIds(handle: string, run: KeyRun): Promise<string[] | string> {
  const ids: string[] = [];
  for (let at = run.first; at < run.first + run.count; at += WINDOW) {
    const count = Math.min(WINDOW, run.first + run.count - at);
    const answer = await api.designKeys(handle, { ...run.query, first: at, count });
    if (isStaleHandle(answer)) {
      askAgain(handle);
      return 'The keys changed while they were being read: set them again once the list is shown.';
    }
    if (isError(answer)) return `The keys could not be read. ${answer.error}`;
    if (isCancelled(answer)) return 'Reading the keys was cancelled.';
    for (const row of answer.rows) ids.push(row.id);
    if (answer.rows.length < count) break;
  }
  return ids;
}
