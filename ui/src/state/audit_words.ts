// The audit in words a locksmith reads at a glance, and the lost-key list as plain text. Pure
// functions of the back end's answers: no DOM here.
import type { AuditLock, AuditResult, OpensResult } from '../api/api';

export function plural(n: number, one: string, many = `${one}s`): string {
  return `${n.toLocaleString('en-US')} ${n === 1 ? one : many}`;
}

/** "111, 112, 113 and 7 more" from the first labels of `total`. */
export function listed(labels: string[], total = labels.length, shown = 10): string {
  const some = labels.slice(0, shown);
  const rest = total - some.length;
  return rest > 0 ? `${some.join(', ')} and ${rest.toLocaleString('en-US')} more` : some.join(', ');
}

const faultyOf = new WeakMap<AuditLock[], Array<{ key: string; locks: string[] }>>();

/** The interchange as pairs: each key that turns locks it was not pinned for, with those locks,
 *  in the order the locks come (one pass over the locks, once per answer: on a large system with
 *  millions of such pairs the pass takes a noticeable moment, and the summary renders often). */
export function faultyKeys(locks: AuditLock[]): Array<{ key: string; locks: string[] }> {
  let keys = faultyOf.get(locks);
  if (!keys) {
    keys = pairsOf(locks);
    faultyOf.set(locks, keys);
  }
  return keys;
}

function pairsOf(locks: AuditLock[]): Array<{ key: string; locks: string[] }> {
  const byKey = new Map<string, string[]>();
  for (const lock of locks) {
    for (const id of lock.unplanned) {
      const list = byKey.get(id);
      if (list) list.push(lock.label); else byKey.set(id, [lock.label]);
    }
  }
  return [...byKey].map(([key, labels]) => ({ key, locks: labels }));
}

type CutDown = AuditResult['cut_down'][number];

/** A cut-down risk in words, after the count of keys: "13 keys can be filed down into ...". */
export const FILED_DOWN = 'can be filed down into a key of a higher level';

/** The worst cut-down risk: the key that files down into the highest key (the top master before
 *  any master), with that key first among those it can become. Of risks that reach the same
 *  level, the first the audit lists. Null when there is none. `levelOf` gives a key id's level
 *  (1 is the top master). */
export function worstCutDown(list: CutDown[], levelOf: (id: string) => number): CutDown | null {
  let worst: CutDown | null = null;
  let worstLevel = Infinity;
  for (const risk of list) {
    const top = risk.to.reduce((best, id) => (levelOf(id) < levelOf(best) ? id : best), risk.to[0]);
    if (top === undefined) continue;
    if (worst === null || levelOf(top) < worstLevel) {
      worst = { key: risk.key, to: [top, ...risk.to.filter((id) => id !== top)] };
      worstLevel = levelOf(top);
    }
  }
  return worst;
}

export function kindWord(kind: string): string { return kind === 'door' ? 'Entry door' : 'Room'; }

/** The lost key's headline: "CK 1 (40132)" or "44130, which is no key of this system". */
export function lostKeyTitle(asked: string, answer: OpensResult): string {
  const bitting = asked.trim();
  return answer.key ? `${answer.key} (${bitting})` : `${bitting}, which is no key of this system`;
}

/** The list to rekey as tab-separated text: pastes into a mail, a note or a spreadsheet. */
export function lostKeyText(projectName: string, asked: string, answer: OpensResult, doors: Map<string, string>): string {
  const own = answer.locks.filter((l) => l.designed).length;
  const lines = [
    `Locks to rekey - ${projectName}`,
    `Lost key: ${lostKeyTitle(asked, answer)}`,
    `It turns ${plural(answer.locks.length, 'lock')}: ${own} pinned for it, ${answer.locks.length - own} not.`,
    '',
    ['Lock', 'Kind', 'Door', 'Pinned for this key'].join('\t'),
    ...answer.locks.map((l) => [l.label, kindWord(l.kind), doors.get(l.label) ?? '', l.designed ? 'yes' : 'no'].join('\t')),
  ];
  return lines.join('\n') + '\n';
}
