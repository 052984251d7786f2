// The audit in words a locksmith reads at a glance, and the lost-key list as plain text. Pure
// functions of the back end's answers: no DOM here.
import type { HeldOpens, OpensLock } from '../api/api';

export function plural(n: number, one: string, many = `${one}s`): string {
  return `${n.toLocaleString('en-US')} ${n === 1 ? one : many}`;
}

/** "111, 112, 113 and 7 more" from the first labels of `total`. */
export function listed(labels: string[], total = labels.length, shown = 10): string {
  const some = labels.slice(0, shown);
  const rest = total - some.length;
  return rest > 0 ? `${some.join(', ')} and ${rest.toLocaleString('en-US')} more` : some.join(', ');
}

/** A cut-down risk in words, after the count of keys: "13 keys can be filed down into ...". */
export const FILED_DOWN = 'can be filed down into a key of a higher level';

export function kindWord(kind: string): string { return kind === 'door' ? 'Entry door' : 'Room'; }

/** The lost key's headline: "CK 1 (40132)" or "44130, which is no key of this system". */
export function lostKeyTitle(asked: string, answer: HeldOpens): string {
  const bitting = asked.trim();
  return answer.key ? `${answer.key} (${bitting})` : `${bitting}, which is no key of this system`;
}

/** The line after a list cut short: how many locks it leaves out. */
export function notListed(answer: HeldOpens, listed: number): string {
  return `and ${plural(answer.locks - listed, 'more lock')}, not listed here`;
}

/** The list to rekey as tab-separated text: pastes into a mail, a note or a spreadsheet. `locks`
 *  are the first locks of the answer (all of them, or a line says how many more there are). */
export function lostKeyText(projectName: string, asked: string, answer: HeldOpens, locks: OpensLock[],
  doors: Map<string, string>): string {
  const lines = [
    `Locks to rekey - ${projectName}`,
    `Lost key: ${lostKeyTitle(asked, answer)}`,
    `It turns ${plural(answer.locks, 'lock')}: ${answer.own} pinned for it, ${answer.locks - answer.own} not.`,
    '',
    ['Lock', 'Kind', 'Door', 'Pinned for this key'].join('\t'),
    ...locks.map((l) => [l.label, kindWord(l.kind), doors.get(l.label) ?? '', l.designed ? 'yes' : 'no'].join('\t')),
  ];
  if (locks.length < answer.locks) lines.push(notListed(answer, locks.length));
  return lines.join('\n') + '\n';
}
