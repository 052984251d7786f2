// The last audit of the open project, shared by the Audit view and the design view's interchange
// badge. An audit answers for the project as it stood when asked: the answer keeps what it was
// asked about (the system, the existing keys, the keyway table, the file), so the view can say
// when the design has changed since. Only the newest request's answer is kept; an older one that
// comes back late is dropped.
import { Store } from './store';
import { appStore } from './app';
import { NewestWins } from './newest';
import { countMark } from './marks';
import { api, isCancelled, isError, type AuditResult, type OpensResult, type Project } from '../api/api';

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

export interface AuditState {
  result: AuditResult | null;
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

const audits = new NewestWins((project: Project) => api.audit(project));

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

/** The lost-key query: what was asked, and the newest answer. */
export interface LostState {
  /** The bitting asked about, as typed or as the picked key's bitting. */
  asked: string;
  /** The key picked from the schedule, when the bitting came from one. */
  picked: string;
  answer: OpensResult | null;
  error: string | null;
  of: Basis | null;
  running: boolean;
}

export const lostStore = new Store<LostState>({ asked: '', picked: '', answer: null, error: null, of: null, running: false });
const lostQueries = new NewestWins(({ project, bitting }: { project: Project; bitting: string }) => api.opens(project, bitting));

export async function findLocks(project: Project, bitting: string, picked = ''): Promise<void> {
  const basis = basisOf(project);
  lostStore.set({ running: true });
  const asked = await lostQueries.ask({ project, bitting });
  if (!asked) return;
  const answer = asked.answer;
  if (isError(answer)) lostStore.set({ asked: bitting, picked, answer: null, error: answer.error, of: basis, running: false });
  else if (isCancelled(answer)) lostStore.set({ running: false });
  else lostStore.set({ asked: bitting, picked, answer, error: null, of: basis, running: false });
}
