// The Survey view's locks in record order, read in windows of the held record, with a "Find lock"
// box narrowing them by label or by a key's stamp; each with the keys that must turn it, its pin
// stacks (as found, or worked out from its keys' cuts), phantom count and the keys its stacks fail.
// When the record cannot be read, the locks are drawn from the page's own record instead.
import type { ComponentChildren } from 'preact';
import type { HeldSurvey, HeldSurveyLock, Survey } from '../../api/api';
import { VirtualTable, type Column } from '../../components/virtual_table';
import { stacksText, type Faults } from '../../state/survey';
import { surveyLockWindows } from '../../state/survey_windows';
import { listed, plural } from '../../state/audit_words';
import { deleteLock, editLockDialog } from './forms';
import { FindBox, useFoundRows } from './find_box';

const COLUMNS: Column[] = [
  { title: 'Lock', width: 'minmax(6em, 1fr)' }, { title: 'Turned by', width: 'minmax(9em, 2fr)' },
  { title: 'Pin stacks', width: 'minmax(10em, 2fr)' }, { title: 'Phantom', width: '5em', align: 'right' },
  { title: 'Problems', width: 'minmax(8em, 2fr)' }, { title: 'Actions', width: '9.5em' },
];
const LOADING = ['…', '', '', '', '', ''];
/** Tags a window lists of a lock's keys and of the keys its stacks fail. */
const TAGS_SHOWN = 24;

function failsOf(l: HeldSurveyLock): string {
  return l.fails_count ? `its stacks do not turn ${listed(l.fails, l.fails_count, TAGS_SHOWN)}` : '';
}

function cells(index: number, label: string, turnedBy: string, stacks: ComponentChildren, phantom: string,
  problems: string, pins: number, live: boolean): ComponentChildren[] {
  return [
    label, turnedBy, stacks, phantom,
    problems ? <span class="bad-text">{problems}</span> : '',
    <span class="row-actions">
      <button type="button" class="plain link" aria-label={`Edit lock ${label}`} disabled={!live} onClick={() => editLockDialog(index, pins)}>Edit</button>
      <button type="button" class="plain link" aria-label={`Delete lock ${label}`} disabled={!live} onClick={() => { void deleteLock(index); }}>Delete</button>
    </span>,
  ];
}

export function LocksCard({ survey, summary, named, pins }: { survey: Survey; summary: HeldSurvey | null; named: Faults | null; pins: number }) {
  return (
    <section class="card survey-locks" aria-labelledby="survey-locks-title">
      <div class="card-head">
        <h2 id="survey-locks-title">Locks ({survey.locks.length.toLocaleString('en-US')})</h2>
        {summary && <span class="muted small" id="survey-kit">Pin kit: {summary.kit.cylinders} cylinders, {summary.kit.chambers} chambers</span>}
        {summary && summary.failing > 0 && <span class="bad-text small" id="survey-failing">{plural(summary.failing, 'lock')} with stacks that fail a key</span>}
        <span class="spacer" />
        <button type="button" id="survey-add-lock" onClick={() => editLockDialog(null, pins)}>Add lock…</button>
      </div>
      {named ? <RecordLocks survey={survey} named={named} pins={pins} /> : <HeldLocks survey={survey} summary={summary} pins={pins} />}
    </section>
  );
}

function HeldLocks({ survey, summary, pins }: { survey: Survey; summary: HeldSurvey | null; pins: number }) {
  const { find, setFind, windows, filtered, count } = useFoundRows(surveyLockWindows, summary?.locks ?? survey.locks.length);
  return (
    <>
      <FindBox id="survey-find-lock" label="Find lock" hint="label or a key's stamp" value={find} onInput={setFind}
        found={filtered ? windows.matches : null} what="lock" error={windows.error} />
      <VirtualTable label="Locks of the recorded system" count={count} height="300px"
        empty={filtered ? 'No lock matches.' : 'No locks recorded.'} columns={COLUMNS}
        rowClass={(i) => { const l = windows.row(i); return !l ? 'loading' : l.fails_count ? 'survey-bad' : ''; }}
        row={(i) => {
          const l = windows.row(i);
          if (!l) return LOADING;
          const stacks = <span class="mono">{stacksText(l.pinned, ' · ')}{l.chambers ? <span class="muted"> (as found)</span> : null}</span>;
          // A row of a record before the newest one may stand elsewhere in the record now.
          const live = survey.locks[l.index]?.label === l.label;
          return cells(l.index, l.label, listed(l.keys, l.keys_count, TAGS_SHOWN), stacks, String(l.phantom), failsOf(l), pins, live);
        }} />
    </>
  );
}

/** The locks of the page's own record, for a record the back end cannot read: those the error
 *  names marked. */
function RecordLocks({ survey, named, pins }: { survey: Survey; named: Faults; pins: number }) {
  const isNamed = (i: number) => named.locks.has(i) || named.names.has(survey.locks[i].label);
  return (
    <VirtualTable label="Locks of the recorded system" count={survey.locks.length} height="300px" empty="No locks recorded."
      columns={COLUMNS}
      rowClass={(i) => (isNamed(i) ? 'survey-bad' : '')}
      row={(i) => {
        const lock = survey.locks[i];
        return cells(i, lock.label, lock.keys.join(', '), '', '', isNamed(i) ? 'named by the error above' : '', pins, true);
      }} />
  );
}
