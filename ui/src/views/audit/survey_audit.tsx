// The audit of a recorded system: the same summary and lock table as a generated system's (each
// lock meant for the keys it lists), both worked out in the back end from the held record, and the
// recorded locks a lost key turns, read in windows.
import { useEffect, useState } from 'preact/hooks';
import type { Project } from '../../api/api';
import { Summary } from '../../components/audit_summary';
import { VirtualTable } from '../../components/virtual_table';
import { useStore } from '../../components/use_store';
import { useRowWindows } from '../../components/use_rows';
import { heldSurveyStore } from '../../state/held_survey';
import {
  findSurveyLocks, requestSurveyAudit, sameSurveyBasis, surveyAuditStore, surveyAuditWindows, surveyBasisOf,
  surveyLostStore, surveyLostWindows,
} from '../../state/survey_audit';
import { kindWord, plural } from '../../state/audit_words';
import { LocksTable } from './locks_table';

const NO_DOORS = new Map<string, string>();

export function SurveyAudit({ project }: { project: Project }) {
  const st = useStore(surveyAuditStore);
  const { summary } = useStore(heldSurveyStore);
  // Asked whenever the record held or the existing keys change while the view is shown.
  useEffect(() => { void requestSurveyAudit(project); }, [summary?.handle, project.existing, project.survey]);
  const current = sameSurveyBasis(st.of, surveyBasisOf(project));
  const busy = !!st.asking || !current;
  const result = current ? st.result : null;
  return (
    <>
      <section class="card audit-summary" aria-labelledby="audit-summary-title" aria-busy={busy}>
        <div class="card-head">
          <h2 id="audit-summary-title">Summary of the recorded system</h2>
          <span class="spacer" />
          {busy && <span class="muted small" aria-live="polite">auditing…</span>}
        </div>
        {current && st.error && <p id="audit-error" class="bad-text" role="alert">The audit could not be made. {st.error}</p>}
        {result && <Summary result={result} project={project} doors={NO_DOORS} />}
      </section>
      {result && <LocksTable result={result} source={surveyAuditWindows} label="Locks of the recorded system" doors={null} gone={false} />}
      <SurveyLostKey project={project} />
    </>
  );
}

/** A lost key's bitting -> every recorded lock it turns, those not meant for it marked. */
function SurveyLostKey({ project }: { project: Project }) {
  const st = useStore(surveyLostStore);
  const { summary } = useStore(heldSurveyStore);
  const [text, setText] = useState(st.asked);
  const windows = useRowWindows(surveyLostWindows);
  const answer = st.answer;
  const stale = (answer || st.error) && !sameSurveyBasis(st.of, surveyBasisOf(project));
  // A list of a record the back end has let go (the record changed since) keeps its counts; its
  // locks can no longer be read.
  const gone = !!stale && !!answer && summary?.handle !== answer.handle;
  windows.select(answer && !gone ? answer.handle : null, st.seq);
  const failed = st.error ?? windows.error;
  return (
    <section class="card lost-key" aria-labelledby="survey-lost-title">
      <h2 id="survey-lost-title">Lost key</h2>
      <form class="lost-form" onSubmit={(e) => { e.preventDefault(); void findSurveyLocks(project, text); }}>
        <label class="field"><span>Bitting of the lost key</span>
          <input type="text" id="survey-lost-bitting" value={text} placeholder="35502"
            aria-invalid={!!st.error} aria-describedby={failed ? 'survey-lost-error' : undefined}
            onInput={(e) => setText((e.currentTarget as HTMLInputElement).value)} />
          {failed && <span id="survey-lost-error" class="bad-text small" role="alert">{failed}</span>}
        </label>
        <button type="submit" id="survey-lost-find" disabled={st.running}>Find the locks it turns</button>
      </form>
      {stale && <p id="survey-lost-stale" class="stale" role="status">The record changed since this list — find again.</p>}
      {answer && !st.error && (
        <div id="survey-lost-answer" data-locks={answer.locks}>
          <p>{answer.key ? `Key ${answer.key} of the record` : 'No recorded key is cut so'}: it turns {plural(answer.locks, 'lock')}
            {answer.locks > 0 ? ` (${answer.own.toLocaleString('en-US')} meant for it)${gone ? '.' : ' — rekey them:'}` : '.'}</p>
          {answer.locks > 0 && !gone && (
            <VirtualTable label="Recorded locks the lost key turns" count={answer.locks} height={`${Math.min(answer.locks, 10) * 30 + 34}px`}
              columns={[{ title: 'Lock', width: 'minmax(8em, 1fr)' }, { title: 'Kind', width: '8em' }, { title: 'This key', width: '12em' }]}
              rowClass={(i) => { const l = windows.row(i); return !l ? 'loading' : l.designed ? 'own' : 'other'; }}
              row={(i) => {
                const l = windows.row(i);
                return l ? [l.label, kindWord(l.kind), l.designed ? 'meant for it' : 'not meant for it'] : ['…', '', ''];
              }} />
          )}
        </div>
      )}
    </section>
  );
}
