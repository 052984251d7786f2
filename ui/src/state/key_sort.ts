// The order of the keys in the Schedule: the system's own node order, or sorted by stamp, bitting,
// door, holder or date. A 100,000-key system is sorted once per (design, sort, labels): each key's
// sort text is worked out first, then an index array is ordered by those texts, and the filter
// walks that array instead of the node list. Keys with nothing to sort by stay last.
import type { DesignResult, Project } from '../api/api';
import { labelOf } from './labels';
import { textOf } from './system';

export type SortKey = 'key' | 'stamp' | 'bitting' | 'door' | 'holder' | 'date';
export interface KeySort { by: SortKey; descending: boolean }

export const NODE_ORDER: KeySort = { by: 'key', descending: false };

/** Text whose plain comparison is the order people expect: case is ignored and runs of digits
 *  compare by value ("Apt 9" before "Apt 10"). */
function natural(text: string): string {
  return text.trim().toLowerCase().replace(/\d+/g, (run) => run.padStart(12, '0'));
}

const MONTHS = ['jan', 'feb', 'mar', 'apr', 'may', 'jun', 'jul', 'aug', 'sep', 'oct', 'nov', 'dec'];

/** A date as typed: "2025-03-05", "5.3.2025", "5/3/2025" (day first) and "05 Mar 2025" sort by
 *  the day they name, before anything else typed there, which sorts as text. */
export function dateSortText(typed: string): string {
  const t = typed.trim().toLowerCase();
  if (!t) return '';
  const two = (n: string) => n.padStart(2, '0');
  let m = /^(\d{4})-(\d{1,2})-(\d{1,2})\b/.exec(t);
  if (m) return `0${m[1]}-${two(m[2])}-${two(m[3])}`;
  m = /^(\d{1,2})[./-](\d{1,2})[./-](\d{4})$/.exec(t);
  if (m) return `0${m[3]}-${two(m[2])}-${two(m[1])}`;
  m = /^(\d{1,2})\.? ([a-z]{3})[a-z]*\.? (\d{4})$/.exec(t);
  const month = m ? MONTHS.indexOf(m[2]) : -1;
  if (m && month >= 0) return `0${m[3]}-${two(String(month + 1))}-${two(m[1])}`;
  return `1${natural(t)}`;
}

function sortTexts(d: DesignResult, p: Project | null, by: SortKey): string[] {
  const nodes = d.nodes;
  switch (by) {
    case 'stamp': return nodes.map((n) => natural(n.code));
    case 'bitting': return nodes.map((n) => n.bitting.toLowerCase());
    case 'door': return nodes.map((n) => natural(textOf(labelOf(p, n.id).door)));
    case 'holder': return nodes.map((n) => natural(textOf(labelOf(p, n.id).issued_to)));
    case 'date': return nodes.map((n) => dateSortText(textOf(labelOf(p, n.id).date)));
    default: return [];
  }
}

/** Indices of `texts` in the order of their texts, equal ones in index order, empty ones last.
 *  The distinct texts are sorted once (a native sort without a comparator function: a 100,000-key
 *  system sorts in a few dozen milliseconds); the indices are then placed by the rank of their
 *  text in one counting pass. */
function orderOf(texts: string[], descending: boolean): Int32Array {
  const distinct = Array.from(new Set(texts)).filter((t) => t !== '').sort();
  if (descending) distinct.reverse();
  const rank = new Map<string, number>();
  distinct.forEach((t, r) => rank.set(t, r));
  const blank = distinct.length;
  const ranks = new Int32Array(texts.length);
  const starts = new Int32Array(blank + 2);
  texts.forEach((t, i) => {
    const r = t === '' ? blank : rank.get(t)!;
    ranks[i] = r;
    starts[r + 1] += 1;
  });
  for (let r = 1; r < starts.length; r += 1) starts[r] += starts[r - 1];
  const order = new Int32Array(texts.length);
  for (let i = 0; i < texts.length; i += 1) order[starts[ranks[i]]++] = i;
  return order;
}

/** Whether a sort reads the labels (and must be done again when they change). */
function readsLabels(by: SortKey): boolean { return by === 'door' || by === 'holder' || by === 'date'; }

interface Sorted { labels: unknown; order: Int32Array }
const cache = new WeakMap<DesignResult, Map<string, Sorted>>();

/** Node indices in the order of `sort`; null for the system's own order (nothing to do). Equal
 *  keys keep their node order in either direction. */
export function sortedKeys(d: DesignResult, p: Project | null, sort: KeySort): Int32Array | null {
  if (sort.by === 'key' && !sort.descending) return null;
  const labels = readsLabels(sort.by) && p ? p.labels : null;
  const name = `${sort.by} ${sort.descending ? 'down' : 'up'}`;
  let forDesign = cache.get(d);
  const hit = forDesign?.get(name);
  if (hit && hit.labels === labels) return hit.order;

  const n = d.nodes.length;
  let order: Int32Array;
  if (sort.by === 'key') {
    order = new Int32Array(n);
    for (let i = 0; i < n; i += 1) order[i] = n - 1 - i;
  } else {
    order = orderOf(sortTexts(d, p, sort.by), sort.descending);
  }
  if (!forDesign) { forDesign = new Map(); cache.set(d, forDesign); }
  forDesign.set(name, { labels, order });
  return order;
}
