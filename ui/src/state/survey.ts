// An existing system recorded in a project (its `survey` member): named edits of its keys and locks,
// the project an imported list becomes, the keys in tree order, and an expansion appended. Pure
// functions over documents: each returns a new document and leaves its argument alone.
import type {
  FoundChamber, Project, SurveyExpansion, Survey, SurveyKey, SurveyKeyway, SurveyLock,
} from '../api/api';
import { textOf } from './system';

/** The project's recorded system, or null when it has none. */
export function surveyOf(p: Project | null): Survey | null {
  const s = p?.survey as Survey | undefined;
  return s && typeof s === 'object' && Array.isArray(s.keys) && Array.isArray(s.locks) ? s : null;
}

/** The cuts of a bitting as the back end reads one: blanks around it ignored; with a "-" the whole
 *  numbers between the dashes, else one digit per cut. Null when it does not give `pins` cuts. */
export function readBitting(text: string, pins: number): number[] | null {
  const t = text.trim();
  const parts = t.includes('-') ? t.split('-').map((s) => s.trim()) : [...t];
  if (parts.length !== pins || parts.some((s) => !/^[0-9]+$/.test(s))) return null;
  return parts.map(Number);
}

/** The keyway members of a survey (those a system description has), for older readers' `system`. */
function keywayMembers(s: SurveyKeyway): SurveyKeyway {
  const out: SurveyKeyway = { keyway: s.keyway };
  for (const k of ['keyway_name', 'pins', 'dmin', 'dmax', 'macs'] as const) {
    if (s[k] !== undefined) (out as unknown as Record<string, unknown>)[k] = s[k];
  }
  return out;
}

/** The file's name without its folder and extension ("C:\\site\\North wing.csv" -> "North wing"). */
export function fileStem(path: string): string {
  const base = path.split(/[\\/]/).pop() ?? '';
  const stem = base.replace(/\.[^.]*$/, '');
  return stem.trim() || 'Imported system';
}

/** A new project holding an imported record. Its `system` is a one-level system of the top key, so a
 *  reader that knows nothing of recorded systems still opens it. */
export function projectFromSurvey(survey: Survey, path: string, pins: number): Project {
  const top = survey.keys.find((k) => k.under === '');
  const tmk = top ? readBitting(top.bitting, pins) ?? [] : [];
  return {
    name: fileStem(path),
    system: { ...keywayMembers(survey), levels: 1, tmk, chambers: [] },
    survey,
    labels: {},
    existing: [],
    order: { number: '', date: '', supplier: '', contact: '', needed_by: '', ship_to: '', notes: '' },
    notes: '',
    prepared_by: '',
  };
}

/** A key's place in the tree: its index in the record and how deep it stands (the top key 0). Keys
 *  the tree does not reach (an `under` naming no key, a loop) follow the tree at depth 0, so every
 *  recorded key is shown once. */
export interface TreeRow { index: number; depth: number; reached: boolean }

/** The keys in tree order: each key, then the keys under it in record order. Linear in the keys. */
export function keyTree(keys: ReadonlyArray<Pick<SurveyKey, 'tag' | 'under'>>): TreeRow[] {
  const children = new Map<string, number[]>();
  const roots: number[] = [];
  keys.forEach((k, i) => {
    const under = textOf(k.under);
    if (under === '') { roots.push(i); return; }
    const list = children.get(under);
    if (list) list.push(i); else children.set(under, [i]);
  });
  const rows: TreeRow[] = [];
  const seen = new Uint8Array(keys.length);
  const stack: Array<[number, number]> = roots.slice().reverse().map((i) => [i, 0]);
  while (stack.length > 0) {
    const [i, depth] = stack.pop()!;
    if (seen[i]) continue;
    seen[i] = 1;
    rows.push({ index: i, depth, reached: true });
    const below = children.get(textOf(keys[i].tag));
    if (below) for (let j = below.length - 1; j >= 0; j -= 1) stack.push([below[j], depth + 1]);
  }
  keys.forEach((_, i) => { if (!seen[i]) rows.push({ index: i, depth: 0, reached: false }); });
  return rows;
}

function withRecord(p: Project, change: Partial<Survey>): Project {
  return { ...p, survey: { ...(surveyOf(p) as Survey), ...change } };
}

/** Why a key cannot be recorded as it stands (beside the field at fault), or null when it can. */
export interface KeyFault { field: 'tag' | 'bitting' | 'under'; message: string }
export function keyFault(s: Survey, key: SurveyKey, replacing: number | null, pins: number): KeyFault | null {
  const tag = key.tag.trim();
  if (tag === '') return { field: 'tag', message: 'Give the key its stamp (tag).' };
  if (s.keys.some((k, i) => i !== replacing && k.tag === tag)) return { field: 'tag', message: `Another key is stamped "${tag}".` };
  if (readBitting(key.bitting, pins) === null) {
    return { field: 'bitting', message: `Give ${pins} cuts: one digit each, or numbers between dashes.` };
  }
  const under = key.under.trim();
  const oldTag = replacing === null ? null : s.keys[replacing].tag;
  if (under === '') {
    if (s.keys.some((k, i) => i !== replacing && k.under === '')) return { field: 'under', message: 'The system has its top key: name the key above this one.' };
  } else if (under === tag || under === oldTag) {
    return { field: 'under', message: 'A key cannot stand under itself.' };
  } else if (!s.keys.some((k, i) => i !== replacing && k.tag === under)) {
    return { field: 'under', message: `No key is stamped "${under}".` };
  }
  return null;
}

/** The key trimmed as it is recorded: optional members only when they say something. */
function recorded(key: SurveyKey): SurveyKey {
  const out: SurveyKey = { tag: key.tag.trim(), bitting: key.bitting.trim(), under: key.under.trim() };
  if (key.master) out.master = true;
  if (key.notes && key.notes.trim()) out.notes = key.notes.trim();
  return out;
}

/** Records a new key (index null) or replaces key `index`. A new stamp follows the key: the keys
 *  under it and the locks that list it name it by its new stamp. */
export function withKey(p: Project, index: number | null, key: SurveyKey): Project {
  const s = surveyOf(p) as Survey;
  const next = recorded(key);
  if (index === null) return withRecord(p, { keys: [...s.keys, next] });
  const old = s.keys[index].tag;
  const rename = (t: string) => (t === old ? next.tag : t);
  const keys = s.keys.map((k, i) => (i === index ? next : k.under === old && old !== next.tag ? { ...k, under: next.tag } : k));
  const locks = old === next.tag ? s.locks
    : s.locks.map((l) => (l.keys.includes(old) ? { ...l, keys: l.keys.map(rename) } : l));
  return withRecord(p, { keys, locks });
}

/** Why key `index` cannot be taken out (keys stand under it), or null. */
export function keyDeleteFault(s: Survey, index: number): string | null {
  const tag = s.keys[index].tag;
  const below = s.keys.filter((k) => k.under === tag).length;
  return below === 0 ? null : `${below} key${below === 1 ? ' stands' : 's stand'} under ${tag}: move or delete ${below === 1 ? 'it' : 'them'} first.`;
}

/** Takes key `index` out of the record and out of every lock that lists it. */
export function withoutKey(p: Project, index: number): Project {
  const s = surveyOf(p) as Survey;
  const tag = s.keys[index].tag;
  return withRecord(p, {
    keys: s.keys.filter((_, i) => i !== index),
    locks: s.locks.map((l) => (l.keys.includes(tag) ? { ...l, keys: l.keys.filter((k) => k !== tag) } : l)),
  });
}

/** The tags of a lock's key list as typed: separated by commas, semicolons or blanks. */
export function tagsOf(text: string): string[] {
  const out: string[] = [];
  for (const t of text.split(/[,;\s]+/)) if (t && !out.includes(t)) out.push(t);
  return out;
}

/** Pin stacks as typed, one chamber after another separated by commas or blanks: the bottom pin,
 *  then each master wafer after a "+" ("3+2, 5, 0+3+3"). Empty text: no stacks recorded. */
export function readStacks(text: string, pins: number): FoundChamber[] | null | 'bad' {
  const t = text.trim();
  if (t === '') return null;
  const chambers = t.split(/[,\s]+/).map((c) => c.split('+'));
  if (chambers.length !== pins || chambers.some((c) => c.some((n) => !/^[0-9]+$/.test(n)))) return 'bad';
  const out = chambers.map((c) => ({ bottom: Number(c[0]), wafers: c.slice(1).map(Number) }));
  return out.some((c) => c.wafers.some((w) => w < 1)) ? 'bad' : out;
}
/** Pin stacks written out chamber by chamber, `between` them: the bottom pin, then each wafer after
 *  a "+". The form's text (", ") reads back with readStacks; tables set them apart with " · ". */
export function stacksText(chambers: FoundChamber[] | null | undefined, between = ', '): string {
  return (chambers ?? []).map((c) => [c.bottom, ...c.wafers].join('+')).join(between);
}

export interface LockFault { field: 'label' | 'keys' | 'chambers'; message: string }
export function lockFault(s: Survey, lock: { label: string; keys: string; chambers: string }, replacing: number | null, pins: number): LockFault | null {
  const label = lock.label.trim();
  if (label === '') return { field: 'label', message: 'Give the lock its label.' };
  if (s.locks.some((l, i) => i !== replacing && l.label === label)) return { field: 'label', message: `Another lock is labelled "${label}".` };
  const tags = new Set(s.keys.map((k) => k.tag));
  const unknown = tagsOf(lock.keys).filter((t) => !tags.has(t));
  if (unknown.length > 0) return { field: 'keys', message: `No key is stamped ${unknown.map((t) => `"${t}"`).join(', ')}.` };
  if (readStacks(lock.chambers, pins) === 'bad') {
    return { field: 'chambers', message: `Give ${pins} stacks: the bottom pin, then each wafer after a "+" (3+2, 5, …), or leave it empty.` };
  }
  return null;
}

/** Records a new lock (index null) or replaces lock `index`, from the form's text. */
export function withLock(p: Project, index: number | null, form: { label: string; keys: string; chambers: string }, pins: number): Project {
  const s = surveyOf(p) as Survey;
  const stacks = readStacks(form.chambers, pins);
  const lock: SurveyLock = { label: form.label.trim(), keys: tagsOf(form.keys) };
  if (stacks && stacks !== 'bad') lock.chambers = stacks;
  const locks = index === null ? [...s.locks, lock] : s.locks.map((l, i) => (i === index ? lock : l));
  return withRecord(p, { locks });
}
export function withoutLock(p: Project, index: number): Project {
  const s = surveyOf(p) as Survey;
  return withRecord(p, { locks: s.locks.filter((_, i) => i !== index) });
}

/** The record with a proposed expansion taken: the new master and keys appended, their locks
 *  appended, and the new tags (the master's too: it was proposed turning them) added to the
 *  `also` locks. A refusal changes nothing. */
export function withExpansion(p: Project, answer: SurveyExpansion, also: string[]): Project {
  const s = surveyOf(p);
  if (!s || answer.refused || !answer.keys) return p;
  const added = answer.keys.map((k) => ({ tag: k.tag, bitting: k.bitting, under: k.under }));
  const keys = answer.master
    ? [...s.keys, { tag: answer.master.tag, bitting: answer.master.bitting, under: answer.master.under }, ...added]
    : [...s.keys, ...added];
  const tags = [...(answer.master ? [answer.master.tag] : []), ...added.map((k) => k.tag)];
  const wanted = new Set(also);
  const locks = [
    ...s.locks.map((l) => (wanted.has(l.label) ? { ...l, keys: [...l.keys, ...tags.filter((t) => !l.keys.includes(t))] } : l)),
    ...(answer.locks ?? []).map((l) => ({ label: l.label, keys: [...l.keys] })),
  ];
  return withRecord(p, { keys, locks });
}

/** The project with the keys an expansion adds (its new master first) put on the key cutting
 *  order: one to cut of each, as keys of the recorded system's keyway, each noted with its own
 *  new lock. The order, its print-outs and the cutting machine's list read them from there. */
export function withExpansionOrdered(p: Project, answer: SurveyExpansion): Project {
  const s = surveyOf(p);
  if (!s || answer.refused || !answer.keys) return p;
  const lockOf = new Map((answer.locks ?? []).map((l) => [l.keys[0], l.label]));
  const keys = [...(answer.master ? [answer.master] : []), ...answer.keys];
  const lines = keys.map((k) => ({ qty: 1, keyway: s.keyway, bitting: k.bitting, tag: k.tag, door: lockOf.get(k.tag) ?? '', notes: '' }));
  return { ...p, existing: [...(p.existing ?? []), ...lines] };
}

/** What an error object about a record names, so it can be shown beside them: keys and locks by
 *  their place in the record ("key 3 (A2) has no bitting", "lock 2 repeats the label ..."), by
 *  stamp ("key A2 is under ..."), and any quoted name. */
export interface Faults { keys: Set<number>; locks: Set<number>; names: Set<string> }
export function faultsIn(error: string | null): Faults {
  const out: Faults = { keys: new Set(), locks: new Set(), names: new Set() };
  if (!error) return out;
  // A stamp may be a number ("key 101 is under ..."): that names the key by stamp, not by place.
  for (const m of error.matchAll(/\b(key|lock) ([0-9]+)\b(?!\S* is under)/g)) (m[1] === 'key' ? out.keys : out.locks).add(Number(m[2]) - 1);
  for (const m of error.matchAll(/\bkey (\S+) is under\b/g)) out.names.add(m[1]);
  for (const m of error.matchAll(/"([^"]+)"/g)) out.names.add(m[1]);
  return out;
}

/** The keys new keys can go under: the top key and every master (a key with keys under it, or one
 *  recorded as a master whose keys are not), in record order. */
export function mastersOf(s: Survey): string[] {
  const above = new Set(s.keys.map((k) => k.under));
  return s.keys.filter((k) => k.under === '' || k.master || above.has(k.tag)).map((k) => k.tag);
}
