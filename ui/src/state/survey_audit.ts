// The audit of the open project's recorded system, and its last lost key, worked out in the back
// end from the held record (state/held_survey.ts) and kept with it: the page holds their summaries
// and reads the locks in windows. Each answer keeps what it was asked about (the record, the
// existing keys, the keyway table), so a view asks again only when that has changed; only the
// newest request's answer is kept. When the back end has let the record go, it is held again and
// the question asked once more.
import { Store } from './store';
import { appStore } from './app';
import { NewestWins } from './newest';
import { countMark } from './marks';
import { current } from './project';
import { heldSurveyFor, heldSurveyStore, holdAgain } from './held_survey';
import { surveyOf } from './survey';
import { RowWindows } from './row_windows';
import { askHeld, heardLost, type HeldSource } from './held_source';
import type { AuditLockQuery } from './audit';
import {
  api, isCancelled, isError, isStaleSurvey,
  type AuditLockRow, type HeldAudit, type HeldOpens, type OpensLock, type Project,
} from '../api/api';

/** What an answer about the record depends on. Documents are never changed in place, so identity
 *  tells a change. */
export interface SurveyBasis { survey: unknown; existing: unknown; keyways: unknown }

export function surveyBasisOf(p: Project): SurveyBasis {
  return { survey: surveyOf(p), existing: p.existing, keyways: appStore.get().keyways };
}
export function sameSurveyBasis(a: SurveyBasis | null, b: SurveyBasis): boolean {
  return !!a && a.survey === b.survey && a.existing === b.existing && a.keyways === b.keyways;
}

/** The held record of a project's recorded system. */
const RECORD: HeldSource = {
  async held(project) {
    const survey = surveyOf(project);
    if (!survey) return { error: 'this project records no existing system' };
    const summary = await heldSurveyFor(survey);
    return summary ? summary.handle : { error: heldSurveyStore.get().error ?? 'the recorded system is not read yet: try again' };
  },
  isStale: isStaleSurvey,
  again: holdAgain,
};

export interface SurveyAuditState {
  result: HeldAudit | null;
  error: string | null;
  /** What the shown answer was asked about; what the request running was (null when none runs). */
  of: SurveyBasis | null;
  asking: SurveyBasis | null;
  /** Changes with every answer: the lock windows of one answer are never shown for the next. */
  seq: number;
}

export const surveyAuditStore = new Store<SurveyAuditState>({ result: null, error: null, of: null, asking: null, seq: 0 });
const audits = new NewestWins((project: Project) => askHeld(RECORD, project, (handle) => api.surveyHeldAudit(handle, project)));

/** Audits the record of `project` unless the answer for it is shown or on its way (`again` asks anyway). */
export async function requestSurveyAudit(project: Project, again = false): Promise<void> {
  const basis = surveyBasisOf(project);
  const st = surveyAuditStore.get();
  if (!again && (sameSurveyBasis(st.asking, basis) || (!st.asking && sameSurveyBasis(st.of, basis)))) return;
  surveyAuditStore.set({ asking: basis });
  const asked = await audits.ask(project);
  if (!asked) return;
  const answer = asked.answer;
  const seq = st.seq + 1;
  if (isError(answer)) surveyAuditStore.set({ result: null, error: answer.error, of: basis, asking: null, seq });
  else if (isCancelled(answer)) surveyAuditStore.set({ asking: null });
  else surveyAuditStore.set({ result: answer, error: null, of: basis, asking: null, seq });
  countMark('audits');
}

function auditLost(handle: string): void {
  const { result, of, asking } = surveyAuditStore.get();
  const project = current();
  if (!project || asking || !result || result.handle !== handle || !sameSurveyBasis(of, surveyBasisOf(project))) return;
  void requestSurveyAudit(project, true);
}

/** The locks of the record's audit shown, in the order asked. */
export function surveyAuditWindows(): RowWindows<AuditLockRow, AuditLockQuery> {
  return new RowWindows(async (handle, query, first, count) => {
    const answer = await api.surveyHeldAuditLocks(handle, { sort: query.sort, first, count });
    heardLost(RECORD, handle, answer, auditLost);
    return answer;
  }, { isStale: isStaleSurvey });
}

export interface SurveyLostState {
  asked: string;
  answer: HeldOpens | null;
  seq: number;
  error: string | null;
  of: SurveyBasis | null;
  running: boolean;
}

export const surveyLostStore = new Store<SurveyLostState>({ asked: '', answer: null, seq: 0, error: null, of: null, running: false });
const lostQueries = new NewestWins(({ project, bitting }: { project: Project; bitting: string }) =>
  askHeld(RECORD, project, (handle) => api.surveyHeldOpens(handle, bitting)));

/** Every recorded lock the bitting turns (read in windows of the answer kept). */
export async function findSurveyLocks(project: Project, bitting: string): Promise<void> {
  const basis = surveyBasisOf(project);
  surveyLostStore.set({ running: true });
  const asked = await lostQueries.ask({ project, bitting });
  if (!asked) return;
  const answer = asked.answer;
  const seq = surveyLostStore.get().seq + 1;
  if (isError(answer)) surveyLostStore.set({ asked: bitting, answer: null, seq, error: answer.error, of: basis, running: false });
  else if (isCancelled(answer)) surveyLostStore.set({ running: false });
  else surveyLostStore.set({ asked: bitting, answer, seq, error: null, of: basis, running: false });
}

function lostLost(handle: string): void {
  const { answer, of, asked, running } = surveyLostStore.get();
  const project = current();
  if (!project || running || !answer || answer.handle !== handle || !sameSurveyBasis(of, surveyBasisOf(project))) return;
  void findSurveyLocks(project, asked);
}

/** The recorded locks the lost key shown turns; the query is the answer's `seq`. */
export function surveyLostWindows(): RowWindows<OpensLock, number> {
  return new RowWindows(async (handle, _seq, first, count) => {
    const answer = await api.surveyHeldOpensLocks(handle, { first, count });
    heardLost(RECORD, handle, answer, lostLost);
    return answer;
  }, { isStale: isStaleSurvey });
}
