// The export dialog: every "x:" menu command and every export button opens it for one export kind,
// as the back end's table of print-outs describes it (title, sections, whether it is an order and
// whether it is opened once written). It offers what that print-out can vary (sections, hidden
// bittings, entry doors, opening the file when written), names the keys that break MACS before an
// order goes out, writes the file through the back end's save dialog and then shows where it went,
// with "Show in folder". The options last used are kept for the rest of the session.
import { useEffect, useRef, useState } from 'preact/hooks';
import { api, describeError, isCancelled, isError, type ExportKind, type OrderLine, type Project } from '../api/api';
import { current } from '../state/project';
import { exportKinds } from '../state/export_kinds';
import { heldOrderOf } from '../state/held_order';
import { say } from '../state/messages';
import { showDialog } from './dialogs';
import './export_dialog.css';

type Section = 'schedule' | 'pinning' | 'kit' | 'profiles' | 'chart';
const SECTION_NAMES: Record<Section, string> = {
  schedule: 'Key schedule', pinning: 'Pinning: cylinders and entry doors', kit: 'Pin kit',
  profiles: 'Blade profiles', chart: 'Depth and space chart',
};

/** A print-out of the back end's table, its section names narrowed to those the page names. */
interface Kind extends ExportKind { fixed: Section[]; choices: Section[] }

/** The options the page last used, for the rest of the session. */
const last = {
  hide_bitting: false,
  entry_doors: true,
  open_after: true,
  sections: {} as Record<string, Section[]>,
};

/** Opens the export dialog for one kind; resolves when it closes. */
export async function openExport(kind: string): Promise<void> {
  const project = current();
  if (!project) { say('Open a project first: there is nothing to print.', 'error'); return; }
  const kinds = await exportKinds();
  if (isError(kinds)) { say(describeError('Reading the print-outs', kinds), 'error'); return; }
  const def = (isCancelled(kinds) ? [] : kinds).find((k) => k.kind === kind) as Kind | undefined;
  if (!def) { say(`There is no print-out "${kind}".`, 'error'); return; }
  await showDialog<void>({
    title: def.title, cancel: undefined, choices: [],
    body: (close) => <ExportBody kind={kind} def={def} project={project} close={close} />,
  });
}

type Phase = { at: 'options' } | { at: 'writing' } | { at: 'done'; path: string } | { at: 'failed'; text: string };

function ExportBody({ kind, def, project, close }: { kind: string; def: Kind; project: Project; close: (v: void) => void }) {
  const choose = def.choices.length > 0 ? def.choices : null;
  const [sections, setSections] = useState<Section[]>(choose ? [...(last.sections[kind] ?? choose)] : []);
  const [hide, setHide] = useState(last.hide_bitting);
  const [doors, setDoors] = useState(last.entry_doors);
  const [open, setOpen] = useState(last.open_after);
  const [phase, setPhase] = useState<Phase>({ at: 'options' });
  const [revealError, setRevealError] = useState('');
  const macs = useMacsBreaks(def.order ? project : null);
  const showButton = useRef<HTMLButtonElement>(null);
  useEffect(() => { if (phase.at === 'done') showButton.current?.focus(); }, [phase.at]);

  const carried = [...def.fixed, ...sections];
  const keyRecord = !def.order;
  const noSection = !!choose && sections.length === 0;
  // An order goes out only after its keys have been checked against MACS, so that the warning is
  // read before the file is written (and Export does not move under the pointer when it appears).
  const checking = !!def.order && macs.at === 'checking';

  const write = async () => {
    if (noSection || checking) return;
    const opts: Record<string, unknown> = {};
    if (choose) { opts.sections = sections; last.sections[kind] = sections; }
    if (keyRecord) { opts.hide_bitting = hide; opts.entry_doors = doors; last.hide_bitting = hide; last.entry_doors = doors; }
    if (def.opened) { opts.open_after = open; last.open_after = open; }
    setPhase({ at: 'writing' });
    const result = await api.export(project, kind, opts);
    if (isCancelled(result)) { close(); return; } // the user closed the save dialog: nothing to say
    if (isError(result)) { setPhase({ at: 'failed', text: describeError(`Writing the ${def.title.toLowerCase()}`, result) }); return; }
    say(`Wrote ${result.path}.`, 'ok');
    setPhase({ at: 'done', path: result.path });
  };

  if (phase.at === 'done') {
    const reveal = async () => {
      const r = await api.reveal(phase.path);
      if (isError(r)) setRevealError(describeError('Showing the file', r));
      else close();
    };
    return (
      <div class="export-dialog">
        <p>Written to</p>
        <p class="export-path mono" id="export-path">{phase.path}</p>
        {revealError && <p class="bad-text" role="alert">{revealError}</p>}
        <div class="dialog-actions">
          <button type="button" onClick={() => close()}>Close</button>
          <button type="button" ref={showButton} class="primary" onClick={() => { void reveal(); }}>Show in folder</button>
        </div>
      </div>
    );
  }

  const toggle = (s: Section) => setSections((list) => {
    const on = list.includes(s) ? list.filter((x) => x !== s) : [...list, s];
    return (choose ?? []).filter((x) => on.includes(x)); // keep the print-out's own order
  });
  const writing = phase.at === 'writing';
  return (
    <div class="export-dialog">
      {choose && (
        <fieldset class="export-sections">
          <legend>Sections</legend>
          {choose.map((s) => (
            <label class="check" key={s}>
              <input type="checkbox" checked={sections.includes(s)} onChange={() => toggle(s)} data-section={s} />
              <span>{SECTION_NAMES[s]}</span>
            </label>
          ))}
          {noSection && <p class="bad-text" role="alert">Choose at least one section to print.</p>}
        </fieldset>
      )}
      {def.fixed.length > 0 && (
        <p class="muted">{choose ? 'Also carries' : 'Carries'}: {def.fixed.map((s) => SECTION_NAMES[s]).join(', ')}.</p>
      )}
      {keyRecord && (
        <div class="export-options">
          <label class="check">
            <input type="checkbox" id="export-hide" checked={hide} onChange={(e) => setHide((e.target as HTMLInputElement).checked)} />
            <span>Hide bittings</span>
          </label>
          {hide && carried.includes('pinning') && (
            <p class="export-note" id="export-hide-note">
              The pinning sections still show every cylinder's pin stacks, from which the bittings can be worked out.
            </p>
          )}
          {(carried.includes('pinning') || carried.includes('kit')) && (
            <label class="check">
              <input type="checkbox" id="export-doors" checked={doors} onChange={(e) => setDoors((e.target as HTMLInputElement).checked)} />
              <span>Entry doors (group door cylinders)</span>
            </label>
          )}
        </div>
      )}
      {def.order && <MacsWarning macs={macs} csv={kind === 'order_csv'} />}
      {!def.opened
        ? <p class="muted">The machine list is not opened after writing; use Show in folder.</p>
        : (
          <label class="check export-open">
            <input type="checkbox" id="export-open" checked={open} onChange={(e) => setOpen((e.target as HTMLInputElement).checked)} />
            <span>Open when written</span>
          </label>
        )}
      {phase.at === 'failed' && <p class="bad-text" role="alert" id="export-error">{phase.text}</p>}
      <div class="dialog-actions">
        <button type="button" onClick={() => close()} disabled={writing}>Cancel</button>
        <button type="button" class="primary" id="export-go" onClick={() => { void write(); }} disabled={writing || noSection || checking}>
          {writing ? 'Writing…' : 'Export…'}
        </button>
      </div>
    </div>
  );
}

/** The first lines that break MACS and how many do. */
type Macs = { at: 'checking' } | { at: 'failed'; text: string } | { at: 'done'; bad: OrderLine[]; count: number };

/** The order's lines that break MACS, from the back end's own order lines (the first of them and
 *  how many: the back end names as many as the warning does). */
function useMacsBreaks(project: Project | null): Macs {
  const [state, setState] = useState<Macs>({ at: 'checking' });
  useEffect(() => {
    if (!project) return;
    let live = true;
    void heldOrderOf(project).then((r) => {
      if (!live) return;
      if (isError(r)) setState({ at: 'failed', text: r.error });
      else if (isCancelled(r)) setState({ at: 'done', bad: [], count: 0 });
      else setState({ at: 'done', bad: r.macs_lines, count: r.macs_breaks });
    });
    return () => { live = false; };
  }, [project]);
  return state;
}

const NAMED = 12;
function MacsWarning({ macs, csv }: { macs: Macs; csv: boolean }) {
  if (macs.at === 'checking') return <p class="muted">Checking the order's keys against MACS…</p>;
  if (macs.at === 'failed') return <p class="bad-text">The keys could not be checked against MACS. {macs.text}</p>;
  if (macs.count === 0) return null;
  const names = macs.bad.slice(0, NAMED).map((l) => `${l.id} (${l.macs})`).join(', ');
  const shown = Math.min(macs.bad.length, NAMED);
  const more = macs.count > shown ? ` and ${macs.count - shown} more` : '';
  return (
    <div class="export-macs" role="alert" id="export-macs">
      <strong>{macs.count} key{macs.count === 1 ? ' breaks' : 's break'} the maximum adjacent cut rule (MACS):</strong>{' '}
      {names}{more}.{' '}
      {csv ? 'The machine list has no MACS column, so nothing in it marks these keys.'
        : 'They are ordered, and marked on the order.'}
    </div>
  );
}
