// The Survey view's keys: a tree read in windows of the held record (only the rows in sight), with
// a "Find key" box narrowing it by stamp or bitting. Edit and Delete act on the page's own record
// through the row's place in it. When the record cannot be read, the tree is drawn from the page's
// own record instead, the keys the error names marked.
import { useMemo } from 'preact/hooks';
import type { ComponentChildren } from 'preact';
import type { HeldSurvey, HeldSurveyKey, Project, Survey } from '../../api/api';
import { VirtualTable, type Column } from '../../components/virtual_table';
import { keyTree, type Faults } from '../../state/survey';
import { surveyKeyWindows } from '../../state/survey_windows';
import { plural } from '../../state/audit_words';
import { deleteKey, editKeyDialog } from './forms';
import { openExpansion } from './expand_wizard';
import { FindBox, useFoundRows } from './find_box';

const KEY_ROW_HEIGHT = 30;
const COLUMNS: Column[] = [
  { title: 'Key', width: 'minmax(9em, 2fr)' }, { title: 'Bitting', width: '8em' }, { title: 'Kind', width: '6em' },
  { title: 'Marks', width: 'minmax(10em, 2fr)' }, { title: 'Notes', width: 'minmax(6em, 1fr)' }, { title: 'Actions', width: '9.5em' },
];
const LOADING = ['…', '', '', '', '', ''];

/** A key's marks: MACS broken, cuts outside the keyway's depths, cut the same as an earlier key. */
function marksOf(k: HeldSurveyKey): string {
  const out: string[] = [];
  if (k.macs && k.macs !== 'ok') out.push(`breaks ${k.macs}`);  // the back end's verdict: "ok" or "MACS 2-9"
  if (k.outside.length) out.push(`outside depths: chamber ${k.outside.join(', ')}`);
  if (k.same_as) out.push(`same as ${k.same_as}`);
  return out.join('; ');
}

/** What a row of the tree shows, wherever it was read from. */
interface Shown { index: number; depth: number; tag: string; bitting: string; notes: string; kind: string; marks: ComponentChildren }

function cells(k: Shown, pins: number, live: boolean): ComponentChildren[] {
  return [
    <span class="tree-indent" style={{ paddingLeft: `${Math.min(k.depth, 12) * 1.2}em` }}>{k.tag}</span>,
    <span class="mono">{k.bitting}</span>,
    k.kind,
    k.marks,
    k.notes,
    <span class="row-actions">
      <button type="button" class="plain link" aria-label={`Edit key ${k.tag}`} disabled={!live} onClick={() => editKeyDialog(k.index, pins)}>Edit</button>
      <button type="button" class="plain link" aria-label={`Delete key ${k.tag}`} disabled={!live} onClick={() => { void deleteKey(k.index); }}>Delete</button>
    </span>,
  ];
}

export function KeysCard({ project, survey, summary, named, pins }: {
  project: Project; survey: Survey; summary: HeldSurvey | null; named: Faults | null; pins: number;
}) {
  return (
    <section class="card survey-keys" aria-labelledby="survey-keys-title">
      <div class="card-head">
        <h2 id="survey-keys-title">Keys ({survey.keys.length.toLocaleString('en-US')})</h2>
        {summary && summary.marked > 0 && <span class="muted small" id="survey-marked">{plural(summary.marked, 'key')} marked</span>}
        <span class="spacer" />
        <button type="button" id="survey-add-key" onClick={() => editKeyDialog(null, pins)}>Add key…</button>
        <button type="button" id="survey-expand" onClick={() => openExpansion(project)}>Add keys…</button>
      </div>
      {named ? <RecordKeys survey={survey} named={named} pins={pins} /> : <HeldKeys survey={survey} summary={summary} pins={pins} />}
    </section>
  );
}

function HeldKeys({ survey, summary, pins }: { survey: Survey; summary: HeldSurvey | null; pins: number }) {
  const { find, setFind, windows, filtered, count } = useFoundRows(surveyKeyWindows, summary?.keys ?? survey.keys.length);
  return (
    <>
      <FindBox id="survey-find-key" label="Find key" hint="stamp or bitting" value={find} onInput={setFind}
        found={filtered ? windows.matches : null} what="key" error={windows.error} />
      <VirtualTable label="Keys of the recorded system" count={count} height="340px" rowHeight={KEY_ROW_HEIGHT}
        empty={filtered ? 'No key matches.' : 'No keys recorded.'} columns={COLUMNS}
        rowClass={(i) => { const k = windows.row(i); return !k ? 'loading' : marksOf(k) ? 'survey-marked' : ''; }}
        row={(i) => {
          const k = windows.row(i);
          if (!k) return LOADING;
          // A row of a record before the newest one may stand elsewhere in the record now.
          const live = survey.keys[k.index]?.tag === k.tag;
          return cells({ ...k, marks: marksOf(k) }, pins, live);
        }} />
    </>
  );
}

/** The tree from the page's own record, for a record the back end cannot read: the keys the error
 *  names, and those the tree does not reach, marked. */
function RecordKeys({ survey, named, pins }: { survey: Survey; named: Faults; pins: number }) {
  const tree = useMemo(() => keyTree(survey.keys), [survey.keys]);
  const faultOf = (index: number, reached: boolean): string => {
    const k = survey.keys[index];
    if (named.keys.has(index) || named.names.has(k.tag)) return 'named by the error above';
    return reached ? '' : `not under the top key (under "${k.under}")`;
  };
  return (
    <VirtualTable label="Keys of the recorded system" count={tree.length} height="340px" rowHeight={KEY_ROW_HEIGHT}
      empty="No keys recorded." columns={COLUMNS}
      rowClass={(i) => (faultOf(tree[i].index, tree[i].reached) ? 'survey-bad' : '')}
      row={(i) => {
        const r = tree[i];
        const k = survey.keys[r.index];
        const fault = faultOf(r.index, r.reached);
        return cells({ index: r.index, depth: r.depth, tag: k.tag, bitting: k.bitting, notes: k.notes ?? '', kind: '',
          marks: fault ? <span class="bad-text">{fault}</span> : '' }, pins, true);
      }} />
  );
}
