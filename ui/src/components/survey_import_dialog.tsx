// "Import bitting list…": the keyway the list is cut on, then the file. A list with problems shows
// them by row and column (nothing is imported); a sound one shows its key tree, its locks and the
// columns it did not read, and "Create project" opens a new, unsaved project holding it. Every text
// of the file is shown as text.
import { useMemo, useState } from 'preact/hooks';
import { api, isCancelled, isError, type KeywayDefaults, type KeywayTable, type SurveyImport, type SurveyKeyway } from '../api/api';
import { appStore, keywayDefaults } from '../state/app';
import { CUSTOM, keywayNumbers, textOf, whole } from '../state/system';
import { keyTree } from '../state/survey';
import { showDialog } from './dialogs';
import { VirtualTable } from './virtual_table';
import './survey_import_dialog.css';

/** What the dialog ends with: the record read and the file it came from, or nothing. */
export interface Imported { answer: SurveyImport; keyway: SurveyKeyway; pins: number }

/** Shows the dialog; resolves with the sound list the user chose to make a project of, or null. */
export function askSurveyImport(): Promise<Imported | null> {
  return showDialog<Imported | null>({
    title: 'Import bitting list', cancel: null, choices: [], wide: true,
    body: (close) => <ImportBody close={close} keyways={appStore.get().keyways} defaults={keywayDefaults()} />,
  });
}

type Numbers = { name: string; pins: string; dmin: string; dmax: string; macs: string };

/** The keyway members the list is read on: a table id, or the custom keyway's name and numbers. */
function keywayOf(id: string, custom: Numbers): SurveyKeyway {
  if (id !== CUSTOM) return { keyway: id };
  return {
    keyway: CUSTOM, keyway_name: custom.name.trim(),
    pins: whole(custom.pins, 0), dmin: whole(custom.dmin, 0), dmax: whole(custom.dmax, 0), macs: whole(custom.macs, 0),
  };
}

function ImportBody({ close, keyways, defaults }: { close: (v: Imported | null) => void; keyways: KeywayTable | null; defaults: KeywayDefaults }) {
  const ids = keyways ? Object.keys(keyways) : [];
  const [id, setId] = useState(ids.includes(defaults.default) ? defaults.default : ids[0] ?? CUSTOM);
  const c = defaults.custom;
  const [custom, setCustom] = useState<Numbers>({ name: c.name, pins: String(c.pins), dmin: String(c.dmin), dmax: String(c.dmax), macs: String(c.macs) });
  const [reading, setReading] = useState(false);
  const [failed, setFailed] = useState('');
  const [got, setGot] = useState<Imported | null>(null);

  const choose = async () => {
    const keyway = keywayOf(id, custom);
    setReading(true);
    const answer = await api.surveyImport(keyway);
    setReading(false);
    if (isCancelled(answer)) return;  // the dialog stays as it was
    if (isError(answer)) { setFailed(answer.error); setGot(null); return; }
    setFailed('');
    const pins = keywayNumbers({ ...keyway, levels: 1, tmk: [], chambers: [] }, keyways, defaults).pins;
    setGot({ answer, keyway, pins });
  };
  const field = (k: keyof Numbers, label: string, type = 'number') => (
    <label class="field"><span>{label}</span>
      <input type={type} id={`import-custom-${k}`} value={custom[k]}
        onInput={(e) => setCustom({ ...custom, [k]: (e.currentTarget as HTMLInputElement).value })} />
    </label>
  );

  return (
    <div class="survey-import">
      <p class="muted">A bitting list has the columns tag, bitting and under (the key above; empty for the top key), and
        may have kind, door and notes. A cutting machine's list (Stamp, Bitting, Notes) is read too: its key tree is worked
        out from the bittings.</p>
      <div class="fields">
        <label class="field wide"><span>Keyway the keys are cut on</span>
          <select id="import-keyway" value={id} onChange={(e) => setId((e.currentTarget as HTMLSelectElement).value)}>
            {ids.map((k) => <option key={k} value={k}>{textOf(keyways![k].label) || textOf(keyways![k].name) || k}</option>)}
            <option value={CUSTOM}>Custom keyway…</option>
          </select>
        </label>
      </div>
      {id === CUSTOM && (
        <div class="fields">
          {field('name', 'Custom keyway name', 'text')}{field('pins', 'Chambers')}{field('dmin', 'Shallowest depth')}
          {field('dmax', 'Deepest depth')}{field('macs', 'MACS')}
        </div>
      )}
      <div class="import-file">
        <button type="button" id="import-choose" onClick={() => { void choose(); }} disabled={reading}>Choose file…</button>
        {reading && <span class="muted" aria-live="polite">Reading the list…</span>}
        {got && <span class="muted mono" id="import-path">{got.answer.path}</span>}
      </div>
      {failed && <p id="import-error" class="bad-text" role="alert">The list could not be read. {failed}</p>}
      {got && got.answer.problems.length > 0 && <Problems answer={got.answer} />}
      {got && got.answer.survey && <Preview answer={got.answer} />}
      <div class="dialog-actions">
        <button type="button" onClick={() => close(null)}>Cancel</button>
        <button type="button" id="import-create" class="primary" disabled={!got?.answer.survey} onClick={() => close(got)}>Create project</button>
      </div>
    </div>
  );
}

function Problems({ answer }: { answer: SurveyImport }) {
  const n = answer.problems.length;
  return (
    <section class="import-problems" aria-labelledby="import-problems-title">
      <h3 id="import-problems-title" class="bad-text" role="alert">
        Nothing was imported: {n === 1 ? 'one cell needs' : `${n} cells need`} correcting{n >= 100 ? ' (the first 100 shown)' : ''}.
      </h3>
      <div class="import-scroll">
        <table class="grid compact" id="import-problems">
          <thead><tr><th scope="col" class="align-right">Row</th><th scope="col">Column</th><th scope="col">Problem</th></tr></thead>
          <tbody>
            {answer.problems.map((p, i) => (
              <tr key={i}><td class="align-right">{p.row}</td><td>{p.column || '—'}</td><td>{p.message}</td></tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}

function Preview({ answer }: { answer: SurveyImport }) {
  const s = answer.survey!;
  const tree = useMemo(() => keyTree(s.keys), [s]);
  return (
    <section class="import-preview" aria-label="What the list holds">
      <p id="import-summary">
        {s.keys.length.toLocaleString('en-US')} keys and {s.locks.length.toLocaleString('en-US')} locks.
        {answer.inferred && <strong id="import-inferred"> The list has no key tree: each key was put under the key it extends most (check it).</strong>}
      </p>
      <div class="import-columns">
        <div>
          <h3>Keys{answer.inferred ? ' (tree worked out)' : ''}</h3>
          <VirtualTable label="Keys of the list" count={tree.length} height="220px" rowHeight={26}
            columns={[{ title: 'Key', width: 'minmax(8em, 2fr)' }, { title: 'Bitting', width: '7em' }, { title: 'Notes', width: 'minmax(6em, 1fr)' }]}
            row={(i) => {
              const k = s.keys[tree[i].index];
              return [<span class="tree-indent" style={{ paddingLeft: `${Math.min(tree[i].depth, 12) * 1.2}em` }}>{k.tag}</span>,
                <span class="mono">{k.bitting}</span>, k.notes ?? ''];
            }} />
        </div>
        <div>
          <h3>Locks</h3>
          <VirtualTable label="Locks of the list" count={s.locks.length} height="220px" rowHeight={26} empty="No locks."
            columns={[{ title: 'Lock', width: 'minmax(6em, 1fr)' }, { title: 'Turned by', width: 'minmax(8em, 2fr)' }]}
            row={(i) => [s.locks[i].label, s.locks[i].keys.join(', ')]} />
        </div>
      </div>
      <p id="import-ignored" class="muted">
        {answer.ignored.length === 0 ? 'Every column was read.' : `Columns not read: ${answer.ignored.map((c) => `"${c}"`).join(', ')}.`}
      </p>
    </section>
  );
}
