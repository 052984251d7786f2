// The Survey view: what is missing from the record first, then the keys as a tree with their marks,
// then the locks with their keys and pin stacks (those recorded as found are marked; the others are
// worked out from the keys' cuts). The back end holds the record as read (state/held_survey.ts):
// the view shows its summary and draws only the rows in sight, read in windows, so a record of a
// hundred thousand keys opens and scrolls at once. A record the back end cannot read is shown with
// its error, its rows drawn from the page's own record with the keys and locks the error names.
import { useStore } from '../../components/use_store';
import { projectStore } from '../../state/project';
import { appStore, keywayDefaults } from '../../state/app';
import { keywayNumbers } from '../../state/system';
import { heldSurveyStore } from '../../state/held_survey';
import { faultsIn, surveyOf } from '../../state/survey';
import { importSurvey } from '../../actions/survey';
import type { HeldSurvey } from '../../api/api';
import { KeysCard } from './keys_card';
import { LocksCard } from './locks_card';
import './survey.css';

export function SurveyView() {
  const { project } = useStore(projectStore);
  const { keyways } = useStore(appStore);
  const held = useStore(heldSurveyStore);
  const survey = surveyOf(project);
  if (!project) return null;
  if (!survey) return <EmptySurvey />;
  const pins = keywayNumbers({ ...project.system, ...survey, levels: 1, tmk: [], chambers: [] }, keyways, keywayDefaults()).pins;
  const current = held.of === survey && !held.busy;
  const error = held.of === survey ? held.error : null;
  const summary = error ? null : held.summary;
  const named = error === null ? null : faultsIn(error);
  return (
    <div class="survey" data-built={error ? 'error' : current && summary ? 'ready' : 'busy'}>
      {error && <p id="survey-error" class="bad-text" role="alert">The record cannot be read as it stands. {error}</p>}
      {summary && summary.incomplete_count > 0 && <Incomplete summary={summary} />}
      <KeysCard project={project} survey={survey} summary={summary} named={named} pins={pins} />
      <LocksCard survey={survey} summary={summary} named={named} pins={pins} />
    </div>
  );
}

function Incomplete({ summary }: { summary: HeldSurvey }) {
  const more = summary.incomplete_count - summary.incomplete.length;
  return (
    <section class="card survey-incomplete" aria-labelledby="survey-incomplete-title">
      <h2 id="survey-incomplete-title">Missing from the record</h2>
      <ul id="survey-incomplete">
        {summary.incomplete.map((it, i) => <li key={i}><strong>{it.name}</strong>: {it.what}</li>)}
        {more > 0 && <li class="muted" id="survey-incomplete-more">…and {more.toLocaleString('en-US')} more</li>}
      </ul>
    </section>
  );
}

function EmptySurvey() {
  return (
    <section class="card survey-empty">
      <h2>No existing system recorded</h2>
      <p class="muted">This project holds a system designed here. To work on a system keyed by others, import its
        bitting list: it becomes a new project with its keys, locks and pin stacks.</p>
      <button type="button" id="survey-import" onClick={() => { void importSurvey(); }}>Import bitting list…</button>
    </section>
  );
}
