// The last audit of the open project, shared by the Audit view and the design view's interchange
// badge, and the last lost key. Both are worked out in the back end from the held design and kept
// with it: the page holds their summaries and reads the locks in windows (auditWindows,
// lostWindows). An answer is for the project as it stood when asked: it keeps what it was asked
// about (the system, the existing keys, the keyway table, the file), so the view can say when the
// design has changed since. Only the newest request's answer is kept; an older one that comes back
// late is dropped. When the back end no longer holds what the windows read (other projects were
// opened since), the audit or the lost key is asked again if it is still the project's as it stands.
import { Store } from './store';
import { appStore } from './app';
import { NewestWins } from './newest';
import { countMark } from './marks';
import { askAgain, heldDesignStore, heldFor } from './held_design';
import { current } from './project';
import { RowWindows } from './row_windows';
import { askHeld, heardLost, type HeldSource } from './held_source';
import {
  api, isCancelled, isError, isStaleHandle,
  type Answer, type AuditLockRow, type AuditSort, type HeldAudit, type HeldOpens, type OpensLock, type Project, type RowWindow,
} from '../api/api';

/** What an audit depends on. Documents are never changed in place, so identity tells a change. */
export interface Basis { system: unknown; existing: unknown; keyways: unknown; file: unknown }

export function basisOf(p: Project): Basis {
  return { system: p.system, existing: p.existing, keyways: appStore.get().keyways, file: p.file };
}
export function sameBasis(a: Basis | null, b: Basis): boolean {
  return !!a && a.system === b.system && a.existing === b.existing && a.keyways === b.keyways && a.file === b.file;
}
/** The answer was for another project altogether (another file), not an earlier state of this one. */
export function otherProject(a: Basis | null, p: Project): boolean {
  return !a || a.file !== p.file;
}

/** The held design of a project's system. */
const DESIGN: HeldSource = {
  async held(project) {
    const summary = await heldFor(project.system);
    return summary ? summary.handle : { error: heldDesignStore.get().error ?? 'the design of this system is not ready: try again' };
  },
  isStale: isStaleHandle,
  again: askAgain,
};

export interface AuditState {
  result: HeldAudit | null;
  /** The error object's text when the newest audit failed (a system too large to audit, say). */
  error: string | null;
  /** What the shown answer (result or error) was asked about. */
  of: Basis | null;
  /** When it was asked, "HH:MM". */
  at: string;
  /** What the request still running was asked about (null when none runs). */
  asking: Basis | null;
}

export const auditStore = new Store<AuditState>({ result: null, error: null, of: null, at: '', asking: null });

const audits = new NewestWins((project: Project) => askHeld(DESIGN, project, (handle) => api.designAudit(handle, project)));

function clock(): string {
  const d = new Date();
  return `${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
}

/** Audits `project` unless the answer for it is shown or on its way (`again` asks anyway). */
export async function requestAudit(project: Project, again = false): Promise<void> {
  const basis = basisOf(project);
  const st = auditStore.get();
  if (!again && (sameBasis(st.asking, basis) || (!st.asking && sameBasis(st.of, basis)))) return;
  const at = clock();
  auditStore.set({ asking: basis });
  const asked = await audits.ask(project);
  if (!asked) return;
  const answer = asked.answer;
  if (isError(answer)) auditStore.set({ result: null, error: answer.error, of: basis, at, asking: null });
  else if (isCancelled(answer)) auditStore.set({ asking: null });
  else auditStore.set({ result: answer, error: null, of: basis, at, asking: null });
  countMark('audits');
}

/** The result shown is no longer held in the back end: audits again when it is for the project as
 *  it stands (an older one stays shown, its locks unread, until the user asks again). */
function auditLost(handle: string): void {
  const { result, of, asking } = auditStore.get();
  const project = current();
  if (!project || asking || !result || result.handle !== handle || !sameBasis(of, basisOf(project))) return;
  void requestAudit(project, true);
}

/** The query of an audit's lock windows; `seq` tells one answer from the next under one handle. */
export interface AuditLockQuery { sort: AuditSort; seq: number }

/** The locks of the audit shown, in the order asked. */
export function auditWindows(): RowWindows<AuditLockRow, AuditLockQuery> {
  return new RowWindows(async (handle, query, first, count) => {
    const answer = await api.designAuditLocks(handle, { sort: query.sort, first, count });
    heardLost(DESIGN, handle, answer, auditLost);
    return answer;
  });
}

/** The lost-key query: what was asked, and the newest answer. */
export interface LostState {
  /** The bitting asked about, as typed or as the picked key's bitting. */
  asked: string;
  /** The key picked from the schedule, when the bitting came from one. */
  picked: string;
  answer: HeldOpens | null;
  /** Changes with every answer: the windows of one answer are never shown for the next. */
  seq: number;
  error: string | null;
  of: Basis | null;
  running: boolean;
}

export const lostStore = new Store<LostState>({ asked: '', picked: '', answer: null, seq: 0, error: null, of: null, running: false });
const lostQueries = new NewestWins(({ project, bitting }: { project: Project; bitting: string }) =>
  askHeld(DESIGN, project, (handle) => api.designOpens(handle, project, bitting)));

export async function findLocks(project: Project, bitting: string, picked = ''): Promise<void> {
  const basis = basisOf(project);
  lostStore.set({ running: true });
  const asked = await lostQueries.ask({ project, bitting });
  if (!asked) return;
  const answer = asked.answer;
  const seq = lostStore.get().seq + 1;
  if (isError(answer)) lostStore.set({ asked: bitting, picked, answer: null, seq, error: answer.error, of: basis, running: false });
  else if (isCancelled(answer)) lostStore.set({ running: false });
  else lostStore.set({ asked: bitting, picked, answer, seq, error: null, of: basis, running: false });
}

/** The lost key shown is no longer held in the back end: looked up again as for the audit. */
function lostLost(handle: string): void {
  const { answer, of, asked, picked, running } = lostStore.get();
  const project = current();
  if (!project || running || !answer || answer.handle !== handle || !sameBasis(of, basisOf(project))) return;
  void findLocks(project, asked, picked);
}

/** The locks the lost key shown turns, in lock order; the query is the answer's `seq`. */
export function lostWindows(pageSize: number): RowWindows<OpensLock, number> {
  return new RowWindows(async (handle, _seq, first, count) => {
    const answer = await api.designOpensLocks(handle, { first, count });
    heardLost(DESIGN, handle, answer, lostLost);
    return answer;
  }, { pageSize, pagesHeld: 4 });
}

/** Most locks the lost key's print copy and copied text list; beyond it they say how many more. */
export const LIST_MOST = 5000;
const LIST_PAGE = 1000;

/** The first LIST_MOST locks the lost key `answer` turns, read in windows; undefined when they
 *  could not be read (the answer is no longer held: it is looked up again). */
export async function lostList(answer: HeldOpens): Promise<OpensLock[] | undefined> {
  const rows: OpensLock[] = [];
  const wanted = Math.min(answer.locks, LIST_MOST);
  while (rows.length < wanted) {
    const window: Answer<RowWindow<OpensLock>> =
      await api.designOpensLocks(answer.handle, { first: rows.length, count: Math.min(LIST_PAGE, wanted - rows.length) });
    heardLost(DESIGN, answer.handle, window, lostLost);
    if (isError(window) || isCancelled(window) || window.rows.length === 0) return undefined;
    rows.push(...window.rows);
  }
  return rows;
}
