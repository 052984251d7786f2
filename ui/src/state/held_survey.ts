// The open project's recorded system (its `survey` member) as the back end holds it: the page keeps
// the record itself (it is the document, saved and undone as it stands) and, of what the back end
// reads from it, only a summary and a handle; the views read rows through windows
// (survey_windows.ts). The record is held once per change of it or of the keyway table, the newest
// winning; when the back end has let it go (other records were held since), it is held again, once
// per handle. A project without a record holds nothing.
import { Store, whenSettled } from './store';
import { api, isError, type HeldSurvey, type Project, type Survey } from '../api/api';
import { followOpenProject } from './follow_project';
import { NewestWins } from './newest';
import { countMark } from './marks';
import { documentName } from './held_design';
import { surveyOf } from './survey';

export interface HeldSurveyState {
  /** The summary of the record as the back end read it, or null while none has come back. */
  summary: HeldSurvey | null;
  /** The back end's error text when the newest record could not be read. */
  error: string | null;
  /** The record the summary (or the error) is of. */
  of: Survey | null;
  /** True while the record shown is not the newest. */
  busy: boolean;
  /** Changes with every answer: rows read before it may be out of date. */
  revision: number;
}

export const heldSurveyStore = new Store<HeldSurveyState>({ summary: null, error: null, of: null, busy: false, revision: 0 });

interface Wanted { document: string; project: Project; survey: Survey }

let wanted: Wanted | null = null;
const holds = new NewestWins((w: Wanted) => api.surveyHeld(w.document, w.project), true);

/** An answer came back: tests and figures wait on the count. */
function show(patch: Partial<HeldSurveyState>): void {
  heldSurveyStore.set({ ...patch, busy: false, revision: heldSurveyStore.get().revision + 1 });
  countMark('surveys');
}

function hold(): void {
  if (!wanted) return;
  const asked = wanted;
  heldSurveyStore.set({ busy: true });
  void holds.ask(asked).then((held) => {
    if (!held) return;
    const answer = held.answer;
    if (isError(answer)) show({ summary: null, error: answer.error, of: asked.survey });
    else if ('cancelled' in answer) show({ summary: null, error: 'cancelled', of: asked.survey });
    else show({ summary: answer, error: null, of: asked.survey });
  });
}

/** The back end no longer holds the record `handle`: holds it again when it is still the one shown
 *  and nothing is under way, so however many windows it refused, it is held again once. */
export function holdAgain(handle: string): void {
  const { summary, busy } = heldSurveyStore.get();
  if (!wanted || busy || !summary || summary.handle !== handle) return;
  hold();
}

/** Holds the record of `project` (none when it has none). A changed record, or `again` (the keyway
 *  table changed), holds it anew; other edits of the project leave it as it is. */
export function holdSurvey(project: Project | null, again = false): void {
  const survey = surveyOf(project);
  if (!project || !survey) {
    if (wanted || heldSurveyStore.get().summary || heldSurveyStore.get().error) {
      wanted = null;
      holds.drop();
      show({ summary: null, error: null, of: null });
    }
    return;
  }
  const before = wanted;
  wanted = { document: documentName(project), project, survey };
  if (again || !before || before.survey !== survey) hold();
}

/** The held record's summary for `survey` (the open record as it stands), once nothing is under
 *  way; null when the newest answer is of another record or an error. */
export function heldSurveyFor(survey: Survey): Promise<HeldSurvey | null> {
  return whenSettled(heldSurveyStore, ({ summary, busy, of }) => (busy ? undefined : summary && of === survey ? summary : null));
}

/** Keeps the held record in step with the open project and the keyway table. */
export function followHeldSurvey(): () => void {
  return followOpenProject(holdSurvey, () => wanted !== null);
}
