// Key ids as the back end names a system's keys: the top master "TMK", masters "M<level>-<n>" and
// change keys "CK <n>", numbered from 1 within their level. From an id and the design's counts the
// page knows a key's level, and whether the id names a key at all, without reading the keys.

/** The numbers of a design this reads: its levels and its keys per level (by level as text). */
export interface LevelCounts { levels: number; counts: Record<string, number> }

/** The level of the key `id` names in the design `d`, or null when it names none of its keys. */
export function keyLevel(id: string, d: LevelCounts): number | null {
  if (id === 'TMK') return 1;
  const master = /^M([1-9]\d*)-([1-9]\d*)$/.exec(id);
  if (master) {
    const level = Number(master[1]);
    return level > 1 && level < d.levels && Number(master[2]) <= (d.counts[String(level)] ?? 0) ? level : null;
  }
  const change = /^CK ([1-9]\d*)$/.exec(id);
  if (change && d.levels > 1 && Number(change[1]) <= (d.counts[String(d.levels)] ?? 0)) return d.levels;
  return null;
}

/** Where the key `id` stands in the design's node list (its keys level by level, each level in its
 *  own numbering), or null when it names none of its keys. */
export function keyIndex(id: string, d: LevelCounts): number | null {
  const level = keyLevel(id, d);
  if (level === null) return null;
  if (level === 1) return 0;
  let before = 0;
  for (let l = 1; l < level; l += 1) before += d.counts[String(l)] ?? 0;
  return before + Number(/(\d+)$/.exec(id)![1]) - 1;
}
