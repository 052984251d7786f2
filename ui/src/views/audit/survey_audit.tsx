// The audit of a recorded system: the same summary and lock table as a generated system's, each
// lock meant for the keys it lists, and the locks a lost key turns among the recorded ones.
import { useState } from 'preact/hooks';
import { api, isCancelled, isError, type PlainAudit, type PlainOpens, type Project } from '../../api/api';
import { Summary } from '../../components/audit_summary';
import { VirtualTable } from '../../components/virtual_table';
import { useSurveyAnswer } from '../../components/use_survey_answer';
import { auditShape } from '../../state/survey_audit';
import { surveyOf } from '../../state/survey';
import { kindWord, plural } from '../../state/audit_words';

const NO_DOORS = new Map<string, string>();

export function SurveyAudit({ project }: { project: Project }) {
  const survey = surveyOf(project);
  const audit = useSurveyAnswer<PlainAudit>(project, survey, api.surveyAudit);
  const a = audit.value;
  return (
    <>
      <section class="card audit-summary" aria-labelledby="audit-summary-title" aria-busy={audit.busy}>
        <div class="card-head">
          <h2 id="audit-summary-title">Summary of the recorded system</h2>
          <span class="spacer" />
          {audit.busy && <span class="muted small" aria-live="polite">auditing…</span>}
        </div>
        {audit.error && <p id="audit-error" class="bad-text" role="alert">The audit could not be made. {audit.error}</p>}
        {a && <Summary result={auditShape(a)} project={project} doors={NO_DOORS} />}
      </section>
      {a && <SurveyLocks audit={a} />}
      <SurveyLostKey project={project} />
    </>
  );
}

function SurveyLocks({ audit }: { audit: PlainAudit }) {
  return (
    <section class="card audit-locks" aria-labelledby="audit-locks-title">
      <div class="card-head"><h2 id="audit-locks-title">Locks ({audit.locks.length.toLocaleString('en-US')})</h2></div>
      <div class="audit-table">
        <VirtualTable label="Locks of the recorded system" count={audit.locks.length} height="320px"
          columns={[
            { title: 'Lock', width: 'minmax(6em, 1fr)' }, { title: 'Kind', width: '7em' },
            { title: 'Turned by bittings', width: '9em', align: 'right' }, { title: 'Keys', width: '5em', align: 'right' },
            { title: 'Incidental bittings', width: '9em', align: 'right' }, { title: 'Keys not meant for it', width: 'minmax(8em, 2fr)' },
          ]}
          rowClass={(i) => (audit.locks[i].unplanned.length ? 'lock-bad' : '')}
          row={(i) => {
            const l = audit.locks[i];
            return [l.label, kindWord(l.kind), l.operating.toLocaleString('en-US'), String(l.keys),
              l.incidental.toLocaleString('en-US'), l.unplanned.length ? l.unplanned.join(', ') : '—'];
          }} />
      </div>
    </section>
  );
}

/** A lost key's bitting -> every recorded lock it turns, those not meant for it marked. */
function SurveyLostKey({ project }: { project: Project }) {
  const [text, setText] = useState('');
  const [answer, setAnswer] = useState<PlainOpens | null>(null);
  const [failed, setFailed] = useState('');
  const find = async () => {
    const got = await api.surveyOpens(project, text);
    if (isCancelled(got)) return;
    if (isError(got)) { setFailed(got.error); setAnswer(null); return; }
    setFailed('');
    setAnswer(got);
  };
  return (
    <section class="card lost-key" aria-labelledby="survey-lost-title">
      <h2 id="survey-lost-title">Lost key</h2>
      <form class="lost-form" onSubmit={(e) => { e.preventDefault(); void find(); }}>
        <label class="field"><span>Bitting of the lost key</span>
          <input type="text" id="survey-lost-bitting" value={text} placeholder="35502"
            aria-invalid={!!failed} aria-describedby={failed ? 'survey-lost-error' : undefined}
            onInput={(e) => setText((e.currentTarget as HTMLInputElement).value)} />
          {failed && <span id="survey-lost-error" class="bad-text small" role="alert">{failed}</span>}
        </label>
        <button type="submit" id="survey-lost-find">Find the locks it turns</button>
      </form>
      {answer && (
        <div id="survey-lost-answer">
          <p>{answer.key ? `Key ${answer.key} of the record` : 'No recorded key is cut so'}: it turns {plural(answer.locks.length, 'lock')}
            {answer.locks.length > 0 ? ' — rekey them:' : '.'}</p>
          {answer.locks.length > 0 && (
            <table class="grid compact">
              <thead><tr><th scope="col">Lock</th><th scope="col">Kind</th><th scope="col">This key</th></tr></thead>
              <tbody>
                {answer.locks.map((l) => (
                  <tr key={l.label} class={l.designed ? 'own' : 'other'}>
                    <td class="mono">{l.label}</td><td>{kindWord(l.kind)}</td><td>{l.designed ? 'meant for it' : 'not meant for it'}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </div>
      )}
    </section>
  );
}
