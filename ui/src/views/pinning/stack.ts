// The rows of a printed pin stack table: the highest master first, the bottom pin last.
import type { Cylinder } from '../../api/api';

const ROW_NAMES = ['bottom pin', 'master pin', '2nd master', '3rd master', '4th master'];

export function rowName(r: number): string { return r < ROW_NAMES.length ? ROW_NAMES[r] : `master ${r}`; }

/** One row per pin layer, top row first: its name and one value per chamber ('' where none). */
export function stackRows(cyl: Cylinder): Array<{ name: string; bottom: boolean; cells: Array<number | ''> }> {
  const rows = 1 + cyl.chambers.reduce((m, c) => Math.max(m, c.wafers.length), 0);
  const out = [];
  for (let r = rows - 1; r >= 0; r -= 1) {
    out.push({
      name: rowName(r),
      bottom: r === 0,
      cells: cyl.chambers.map((c) => (r === 0 ? c.bottom : r - 1 < c.wafers.length ? c.wafers[r - 1] : '')),
    });
  }
  return out;
}
