// The Survey view: what is missing from the record first, then the keys as a tree (only the rows in
// sight are drawn, so a record of a hundred thousand keys scrolls smoothly) with their marks, then
// the locks with their keys and pin stacks (those recorded as found are marked; the others are
// worked out from the keys' cuts). A record the back end cannot read is shown with its
// error beside the keys or locks it names.
import { useMemo } from 'preact/hooks';
import { api, type BuiltKey, type BuiltLock, type Project, type Survey, type SurveyBuilt } from '../../api/api';
import { useStore } from '../../components/use_store';
import { VirtualTable } from '../../components/virtual_table';
import { projectStore } from '../../state/project';
import { appStore, keywayDefaults } from '../../state/app';
import { keywayNumbers } from '../../state/system';
import { faultsIn, keyTree, surveyOf, type Faults } from '../../state/survey';
import { importSurvey } from '../../actions/survey';
import { useSurveyAnswer } from '../../components/use_survey_answer';
import { deleteKey, deleteLock, editKeyDialog, editLockDialog } from './forms';
import { openExpansion } from './expand_wizard';
import './survey.css';

const KEY_ROW_HEIGHT = 30;

export function SurveyView() {
  const { project } = useStore(projectStore);
  const { keyways } = useStore(appStore);
  const survey = surveyOf(project);
  const built = useSurveyAnswer<SurveyBuilt>(project, survey, api.surveyBuild);
  if (!project) return null;
  if (!survey) return <EmptySurvey />;
  const pins = keywayNumbers({ ...project.system, ...survey, levels: 1, tmk: [], chambers: [] }, keyways, keywayDefaults()).pins;
  const b = built.value;
  const named = faultsIn(built.error);
  return (
    <div class="survey" data-built={built.busy ? 'busy' : built.error ? 'error' : 'ready'}>
      {built.error && <p id="survey-error" class="bad-text" role="alert">The record cannot be read as it stands. {built.error}</p>}
      {b && b.incomplete.length > 0 && (
        <section class="card survey-incomplete" aria-labelledby="survey-incomplete-title">
          <h2 id="survey-incomplete-title">Missing from the record</h2>
          <ul id="survey-incomplete">
            {b.incomplete.map((it, i) => <li key={i}><strong>{it.name}</strong>: {it.what}</li>)}
          </ul>
        </section>
      )}
      <KeysCard project={project} survey={survey} built={b} named={named} pins={pins} />
      <LocksCard survey={survey} built={b} named={named} pins={pins} />
    </div>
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

/** A key's marks: MACS broken, cuts outside the keyway's depths, cut the same as an earlier key. */
function marksOf(k: BuiltKey | undefined): string[] {
  if (!k) return [];
  const out: string[] = [];
  if (k.macs && k.macs !== 'ok') out.push(`breaks ${k.macs}`);  // the back end's verdict: "ok" or "MACS 2-9"
  if (k.outside.length) out.push(`outside depths: chamber ${k.outside.join(', ')}`);
  if (k.same_as) out.push(`same as ${k.same_as}`);
  return out;
}

function KeysCard({ project, survey, built, named, pins }: { project: Project; survey: Survey; built: SurveyBuilt | null; named: Faults; pins: number }) {
  const tree = useMemo(() => keyTree(survey.keys), [survey.keys]);
  // The back end reads the keys in record order; an answer for an older record may hold fewer.
  const builtKey = (i: number) => (built && built.keys.length === survey.keys.length ? built.keys[i] : undefined);
  return (
    <section class="card survey-keys" aria-labelledby="survey-keys-title">
      <div class="card-head">
        <h2 id="survey-keys-title">Keys ({survey.keys.length.toLocaleString('en-US')})</h2>
        <span class="spacer" />
        <button type="button" id="survey-add-key" onClick={() => editKeyDialog(null, pins)}>Add key…</button>
        <button type="button" id="survey-expand" onClick={() => openExpansion(project)}>Add keys…</button>
      </div>
      <VirtualTable label="Keys of the recorded system" count={tree.length} height="340px" rowHeight={KEY_ROW_HEIGHT}
        empty="No keys recorded."
        columns={[
          { title: 'Key', width: 'minmax(9em, 2fr)' }, { title: 'Bitting', width: '8em' }, { title: 'Kind', width: '6em' },
          { title: 'Marks', width: 'minmax(10em, 2fr)' }, { title: 'Notes', width: 'minmax(6em, 1fr)' }, { title: 'Actions', width: '9.5em' },
        ]}
        rowClass={(i) => {
          const r = tree[i];
          const k = survey.keys[r.index];
          return named.keys.has(r.index) || named.names.has(k.tag) || !r.reached ? 'survey-bad' : marksOf(builtKey(r.index)).length ? 'survey-marked' : '';
        }}
        row={(i) => {
          const r = tree[i];
          const k = survey.keys[r.index];
          const bk = builtKey(r.index);
          const fault = named.keys.has(r.index) || named.names.has(k.tag) ? 'named by the error above' : !r.reached ? `not under the top key (under "${k.under}")` : '';
          return [
            <span class="tree-indent" style={{ paddingLeft: `${Math.min(r.depth, 12) * 1.2}em` }}>{k.tag}</span>,
            <span class="mono">{k.bitting}</span>,
            bk?.kind ?? '',
            fault ? <span class="bad-text">{fault}</span> : marksOf(bk).join('; '),
            k.notes ?? '',
            <span class="row-actions">
              <button type="button" class="plain link" aria-label={`Edit key ${k.tag}`} onClick={() => editKeyDialog(r.index, pins)}>Edit</button>
              <button type="button" class="plain link" aria-label={`Delete key ${k.tag}`} onClick={() => { void deleteKey(r.index); }}>Delete</button>
            </span>,
          ];
        }} />
    </section>
  );
}

/** A lock's pin stacks, chamber by chamber: the bottom pin, then each wafer after a "+". */
function stacksOf(l: BuiltLock | undefined): string {
  return l?.pinned ? l.pinned.map((c) => [c.bottom, ...c.wafers].join('+')).join(' · ') : '';
}

function LocksCard({ survey, built, named, pins }: { survey: Survey; built: SurveyBuilt | null; named: Faults; pins: number }) {
  const builtLock = (i: number) => (built && built.locks.length === survey.locks.length ? built.locks[i] : undefined);
  return (
    <section class="card survey-locks" aria-labelledby="survey-locks-title">
      <div class="card-head">
        <h2 id="survey-locks-title">Locks ({survey.locks.length.toLocaleString('en-US')})</h2>
        {built && <span class="muted small" id="survey-kit">Pin kit: {built.kit.cylinders} cylinders, {built.kit.chambers} chambers</span>}
        <span class="spacer" />
        <button type="button" id="survey-add-lock" onClick={() => editLockDialog(null, pins)}>Add lock…</button>
      </div>
      <VirtualTable label="Locks of the recorded system" count={survey.locks.length} height="300px" empty="No locks recorded."
        columns={[
          { title: 'Lock', width: 'minmax(6em, 1fr)' }, { title: 'Turned by', width: 'minmax(9em, 2fr)' },
          { title: 'Pin stacks', width: 'minmax(10em, 2fr)' }, { title: 'Phantom', width: '5em', align: 'right' },
          { title: 'Problems', width: 'minmax(8em, 2fr)' }, { title: 'Actions', width: '9.5em' },
        ]}
        rowClass={(i) => {
          const l = builtLock(i);
          return named.locks.has(i) || named.names.has(survey.locks[i].label) || (l && l.fails.length) ? 'survey-bad' : '';
        }}
        row={(i) => {
          const lock = survey.locks[i];
          const l = builtLock(i);
          const problems = named.locks.has(i) || named.names.has(lock.label) ? 'named by the error above'
            : l && l.fails.length ? `its stacks do not turn ${l.fails.join(', ')}` : '';
          return [
            lock.label,
            lock.keys.join(', '),
            <span class="mono">{stacksOf(l)}{l?.chambers ? <span class="muted"> (as found)</span> : null}</span>,
            l ? String(l.phantom) : '',
            problems ? <span class="bad-text">{problems}</span> : '',
            <span class="row-actions">
              <button type="button" class="plain link" aria-label={`Edit lock ${lock.label}`} onClick={() => editLockDialog(i, pins)}>Edit</button>
              <button type="button" class="plain link" aria-label={`Delete lock ${lock.label}`} onClick={() => { void deleteLock(i); }}>Delete</button>
            </span>,
          ];
        }} />
    </section>
  );
}
