// What the lock chart shows: the keys the filter keeps (rows) and the locks they open (columns),
// and whether one key opens one lock. Built in one pass over the shown keys.
import type { DesignResult, Project } from '../../api/api';
import { doorOf, filteredKeys, lockKey, opensDoor, opensRoom, roomOf, spans, type Lock } from '../../state/key_rows';

export interface ChartModel {
  rows: Int32Array;
  /** Columns: entry doors first (indices into `doors`), then room cylinders (into `pinning`). */
  doors: Int32Array;
  rooms: Int32Array;
}

export function chartModel(d: DesignResult, p: Project | null, filter: string): ChartModel {
  const rows = filteredKeys(d, p, filter);
  if (!filter.trim()) {
    const all = (n: number) => Int32Array.from({ length: n }, (_, i) => i);
    return { rows, doors: all(d.doors.length), rooms: all(d.pinning.length) };
  }
  const roomOn = new Uint8Array(d.pinning.length);
  const doorOn = new Uint8Array(d.doors.length);
  const span = spans(d);
  for (const i of rows) {
    const node = d.nodes[i];
    if (node.level === 1) { roomOn.fill(1); doorOn.fill(1); break; }
    const room = roomOf(d, i);
    if (room !== null) roomOn[room] = 1;
    else if (span.first[i] >= 0) roomOn.fill(1, span.first[i], span.first[i] + span.count[i]);
    const door = doorOf(d, node);
    if (door !== null) doorOn[door] = 1;
  }
  const pick = (on: Uint8Array) => {
    const out = new Int32Array(on.length);
    let k = 0;
    for (let i = 0; i < on.length; i += 1) if (on[i]) out[k++] = i;
    return out.subarray(0, k);
  };
  return { rows, doors: pick(doorOn), rooms: pick(roomOn) };
}

export function columnCount(m: ChartModel): number { return m.doors.length + m.rooms.length; }

export function columnLock(m: ChartModel, c: number): Lock {
  return c < m.doors.length ? { door: true, index: m.doors[c] } : { door: false, index: m.rooms[c - m.doors.length] };
}

/** True when the key at node index `key` opens the lock. */
export function opens(d: DesignResult, key: number, lock: Lock): boolean {
  const node = d.nodes[key];
  return lock.door ? opensDoor(node, lock.index) : opensRoom(node, d.nodes[lockKey(d, lock)]);
}
