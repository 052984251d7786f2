// The door each lock's key is labelled with (a room cylinder's change key, an entry door's group
// master), for the Audit view's tables. Only the keys the project's labels give a door are read:
// the back end sorts them first when asked for the keys in the order of their doors, so the page
// reads as many rows as there are such labels, never the whole key list.
import { api, isError, isStaleHandle, type DesignSummary, type KeyRow, type Label, type Project } from '../api/api';
import { askAgain } from './held_design';
import { keyLevel } from './key_ids';
import { labelMap, labelOf } from './labels';
import { textOf } from './system';

const PAGE = 1000;

/** How many labels give a key of `summary` a door: the rows to read. */
function doorLabels(labels: Record<string, Label>, summary: DesignSummary): number {
  let n = 0;
  for (const [id, label] of Object.entries(labels)) {
    if (label && typeof label === 'object' && textOf(label.door) !== '' && keyLevel(id, summary) !== null) n += 1;
  }
  return n;
}

/** The labels of the locks whose key is `row` (pinning names a room by its change key's stamp or
 *  id, an entry door by its group master's, after "Entry "; the group masters come first after
 *  the top master). */
export function lockLabelsOf(row: KeyRow, summary: DesignSummary): string[] {
  const name = row.code || row.id;
  const locks: string[] = [];
  if (row.index >= 1 && row.index <= summary.doors) locks.push(`Entry ${name}`);
  if (row.level === summary.levels && summary.levels > 1) locks.push(name);
  return locks;
}

/** Lock label -> the id of its key, for the keys the project's labels give a door; undefined when
 *  the design is no longer held (it is asked for again) or the keys could not be read. */
export async function lockKeysWithDoors(summary: DesignSummary, project: Project): Promise<Map<string, string> | undefined> {
  const wanted = doorLabels(labelMap(project), summary);
  const keys = new Map<string, string>();
  for (let first = 0; first < wanted; first += PAGE) {
    const answer = await api.designKeys(summary.handle, { sort: 'door', first, count: Math.min(PAGE, wanted - first) });
    if (isStaleHandle(answer)) { askAgain(summary.handle); return undefined; }
    if (isError(answer) || 'cancelled' in answer) return undefined;
    for (const row of answer.rows) {
      for (const lock of lockLabelsOf(row, summary)) keys.set(lock, row.id);
    }
    if (answer.rows.length < PAGE) break;
  }
  return keys;
}

/** Lock label -> the door its key's label names, from `keys` (lockKeysWithDoors). */
export function doorsOf(keys: Map<string, string>, project: Project | null): Map<string, string> {
  const doors = new Map<string, string>();
  for (const [lock, id] of keys) {
    const name = textOf(labelOf(project, id).door).trim();
    if (name) doors.set(lock, name);
  }
  return doors;
}
