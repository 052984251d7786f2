// Where the blocks of the Pinning list go: the entry doors under their heading, then the room
// cylinders under theirs, a few blocks to a line. Worked out from the counts alone, so a list of
// 100,000 cylinders is laid out without holding them; each line is as tall as the tallest stack of
// its kind of lock, so lines keep their place while their rows are still on the way.
import type { WaferCount } from '../../api/api';

export type Item = { head: string } | { door: boolean; first: number; count: number };

export interface Shape {
  doors: number;
  rooms: number;
  perLine: number;
}

const DOOR_HEAD = 'Group / entry door cylinders';
const ROOM_HEAD = 'Room cylinders — one block per cylinder';

function sections(shape: Shape): Array<{ door: boolean; n: number; lines: number; start: number }> {
  const out = [];
  let start = 0;
  for (const [door, n] of [[true, shape.doors], [false, shape.rooms]] as const) {
    if (n <= 0) continue;
    const lines = Math.ceil(n / shape.perLine);
    out.push({ door, n, lines, start });
    start += 1 + lines;
  }
  return out;
}

/** How many items (headings and lines of blocks) the list has. */
export function itemCount(shape: Shape): number {
  return sections(shape).reduce((sum, s) => sum + 1 + s.lines, 0);
}

/** The height of each item: `head` for a heading, `door` or `room` for a line of blocks. The list
 *  asks it of every item whenever its shape changes (a system of 100,000 cylinders has some 34,000
 *  lines), so the sections are worked out once, not once per item. */
export function itemSizes(shape: Shape, head: number, door: number, room: number): (i: number) => number {
  const parts = sections(shape);
  return (i) => {
    const s = parts.find((p) => i >= p.start && i <= p.start + p.lines);
    if (!s) return head;
    return i === s.start ? head : s.door ? door : room;
  };
}

/** Item `i`: a heading, or a line of blocks given as rows of the lock window (doors come first in
 *  it, so a room line's `first` counts past the doors). */
export function itemAt(shape: Shape, i: number): Item | null {
  for (const s of sections(shape)) {
    if (i < s.start || i > s.start + s.lines) continue;
    if (i === s.start) return { head: `${s.door ? DOOR_HEAD : ROOM_HEAD} (${s.n.toLocaleString('en')})` };
    const from = (i - s.start - 1) * shape.perLine;
    return { door: s.door, first: (s.door ? 0 : shape.doors) + from, count: Math.min(shape.perLine, s.n - from) };
  }
  return null;
}

/** The most pin rows a block of entry doors (or of rooms) has: the bottom pins and one row per
 *  master wafer of its fullest chamber. */
export function stackRowsOf(wafers: readonly WaferCount[], door: boolean): number {
  let most = 0;
  for (const w of wafers) if ((door ? w.doors : w.cylinders - w.doors) > 0) most = Math.max(most, w.wafers);
  return 1 + most;
}
