// Schedule: every key with the columns of the printed key schedule and its order quantity. The
// label fields (door, issued to, date, notes, qty) are edited in place, each change one named
// step; keys that break MACS stand out; the filter is shared with Pinning and the Lock chart.
// Below the table, the selected key's blade to scale and the locks it opens.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { ViewDef } from '../../components/view';
import { useStore } from '../../components/use_store';
import { VirtualTable, type Column } from '../../components/virtual_table';
import { projectStore, edit } from '../../state/project';
import { heldDesignStore } from '../../state/held_design';
import { keyWindows, lockWindows, showHeld } from '../../state/design_windows';
import { keywayDefaults } from '../../state/app';
import { keyFilter } from '../../state/key_filter';
import { say } from '../../state/messages';
import { LABEL_FIELDS, labelOf, labelText, qtyProblem, setLabelField, type LabelField } from '../../state/labels';
import { levelName, underText, opensText, showsOpens } from '../../state/key_rows';
import { setColumnWidth, tableLayout, toggleSort } from '../../state/table_layout';
import type { KeyOrder, KeyQuery, KeyRow, Project } from '../../api/api';
import { textOf } from '../../state/system';
import { FilterBox } from '../../components/filter_box';
import { KeyDetails } from './key_details';
import { useKeyRow } from './held_rows';
import { useRowWindows } from '../../components/use_rows';
import './schedule.css';

const ROW_H = 30;
const FIELDS: LabelField[] = LABEL_FIELDS.map((f) => f.field);

/** What each sortable column sorts by (the back end sorts the whole design). */
const SORT_BY: Record<string, KeyOrder> = {
  Key: 'key', Code: 'stamp', Bitting: 'bitting', 'Door / opens': 'door', 'Issued to': 'holder', Date: 'date',
};

const COLUMNS: Column[] = ([
  { title: 'Key', width: '5.5em' },
  { title: 'Kind', width: '6.5em' },
  { title: 'Code', width: '5.5em' },
  { title: 'Bitting', width: '6em' },
  { title: 'Under', width: '7.5em' },
  { title: 'MACS', width: '5.5em' },
  { title: 'Door / opens', width: 'minmax(8em, 2fr)' },
  { title: 'Issued to', width: 'minmax(6em, 1fr)' },
  { title: 'Date', width: '6em' },
  { title: 'Notes', width: 'minmax(6em, 1fr)' },
  { title: 'Qty', width: '3em', align: 'right' },
] as Column[]).map((c) => ({ ...c, sortable: c.title in SORT_BY }));

/** A row whose page is still being read: as high as the others, saying so in its first cell. Its
 *  cells are the same elements as a key's, empty: a row's elements pass from key to key as the
 *  table scrolls, and a long scroll shows each row loading before its key, so a different shape
 *  would build every cell anew twice. */
const loadingRow = () => [
  <span class="muted">Loading…</span>, '', <span class="mono" />, <span class="mono" />, <span class="mono cell" />, '',
  ...FIELDS.map((f) => <span class="cell" data-field={f} />),
];

const LAYOUT = 'schedule';

interface Editing { row: KeyRow; field: LabelField; text: string; problem: string | null }
/** A place in the rows of one query (its JSON). */
interface Place { query: string; pos: number }

const FIELD_NAMES: Record<LabelField, string> = {
  door: 'door', issued_to: 'holder', date: 'date of issue', notes: 'notes', qty: 'order quantity',
};

const count = (n: number) => n.toLocaleString('en');

function under(node: KeyRow): string { return underText(node) || '—'; }

function ScheduleView() {
  const { project } = useStore(projectStore);
  const { summary, error, building } = useStore(heldDesignStore);
  const { text: filter } = useStore(keyFilter);
  const layout = useStore(tableLayout(LAYOUT));
  const sorted = layout.sort && SORT_BY[layout.sort.column] ? layout.sort : null;
  const shownSort = sorted ?? { column: 'Key', descending: false };
  const [onlyMacs, setOnlyMacs] = useState(false);
  const [selected, setSelected] = useState(0);
  const [field, setField] = useState<LabelField>('door');
  const [editing, setEditing] = useState<Editing | null>(null);
  /** A keyboard move to a row whose page is still being read: selected once it comes. */
  const [pending, setPending] = useState<Place | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const editingRef = useRef<Editing | null>(null);
  editingRef.current = editing;
  const keys = useRowWindows(keyWindows);
  const locks = useRowWindows(() => lockWindows({ pageSize: 20, pagesHeld: 3 }));

  // The query the controls make. The selected key is found in it when the filter or the order
  // change (not when the selection does: that would read every row again).
  const base: KeyQuery = { sort: SORT_BY[shownSort.column] };
  if (filter.trim()) base.filter = filter.trim();
  if (shownSort.descending) base.descending = true;
  if (onlyMacs) base.macs_only = true;
  const queryKey = JSON.stringify(base);
  const finding = useRef({ query: '', index: 0 });
  if (finding.current.query !== queryKey) finding.current = { query: queryKey, index: selected };
  showHeld(keys, { ...base, find: finding.current.index });
  showHeld(locks, {});
  const latest = keys.latest;
  const matches = keys.matches;
  const lastCount = useRef(1);
  if (matches !== null) lastCount.current = Math.max(1, matches);
  // The query the view opened with is shown from its top; only later ones bring the key in sight.
  const revealed = useRef(queryKey);
  const lastPlace = useRef<Place>({ query: '', pos: -1 });

  const sel = summary ? Math.max(0, Math.min(selected, summary.keys - 1)) : 0;
  const heldRow = (index: number) => {
    const p = keys.positionOf((r) => r.index === index);
    return p >= 0 ? keys.row(p) : undefined;
  };
  const [selRow, remember] = useKeyRow(summary, sel, heldRow);

  const body = () => box.current?.querySelector<HTMLDivElement>('.vtable-body') ?? null;
  const reveal = (p: number) => {
    const el = body();
    if (!el) return;
    if (p * ROW_H < el.scrollTop) el.scrollTop = p * ROW_H;
    else if ((p + 1) * ROW_H > el.scrollTop + el.clientHeight) el.scrollTop = (p + 1) * ROW_H - el.clientHeight;
  };
  const choose = (r: KeyRow, pos: number) => {
    lastPlace.current = { query: queryKey, pos };
    setSelected(r.index);
    remember(r);
  };
  // A new filter or order keeps the selected key in sight, once the back end says where it stands
  // (before the rows it came with are painted).
  useLayoutEffect(() => {
    if (!latest || latest.found === undefined || revealed.current === queryKey) return;
    revealed.current = queryKey;
    if (latest.found >= 0) reveal(latest.found);
  });
  useEffect(() => {
    if (!pending) return;
    const r = pending.query === queryKey ? keys.row(pending.pos) : undefined;
    if (pending.query !== queryKey) setPending(null);
    else if (r) { setPending(null); choose(r, pending.pos); }
  });

  if (!summary) {
    return (
      <section class="card">
        <h2>Schedule</h2>
        <p class={error ? 'bad-text' : 'muted'} role={error ? 'alert' : undefined}>
          {error ? `The keys could not be worked out. ${error}` : building ? 'Working out the keys…' : 'No keys yet.'}
        </p>
      </section>
    );
  }
  const rows = matches ?? lastCount.current;
  // Where the selected key stands: among the rows held, else where it was last chosen or found.
  let pos = keys.positionOf((r) => r.index === sel);
  if (pos < 0 && lastPlace.current.query === queryKey && selRow?.index === sel) pos = lastPlace.current.pos;
  if (pos < 0 && latest?.found !== undefined && finding.current.index === sel) pos = latest.found;
  const locked = !!(project && project.locked);

  const selectAt = (p: number) => {
    if (matches === null || matches === 0) return;
    const q = Math.max(0, Math.min(matches - 1, p));
    reveal(q);
    const r = keys.row(q);
    if (r) choose(r, q); else setPending({ query: queryKey, pos: q });
  };
  const startEdit = (row: KeyRow, f: LabelField) => {
    if (locked) { say('This project is locked: unlock it to change its labels.', 'error'); return; }
    setSelected(row.index);
    remember(row);
    setField(f);
    setEditing({ row, field: f, text: labelText(labelOf(project, row.id), f), problem: null });
  };
  const finish = (e: Editing, move: 0 | 1 | -1 = 0): boolean => {
    const problem = e.field === 'qty' ? qtyProblem(e.text) : null;
    if (problem) { setEditing({ ...e, problem }); return false; }
    const id = e.row.id;
    const refused = edit(`Set the ${FIELD_NAMES[e.field]} of ${id}`, (p: Project) => setLabelField(p, id, e.field, e.text));
    if (refused === 'locked') say('This project is locked: unlock it to change its labels.', 'error');
    setEditing(null);
    if (move !== 0) {
      const next = FIELDS[(FIELDS.indexOf(e.field) + move + FIELDS.length) % FIELDS.length];
      setField(next);
    }
    requestAnimationFrame(() => body()?.focus());
    return true;
  };
  const cancel = () => { setEditing(null); requestAnimationFrame(() => body()?.focus()); };

  const onKey = (e: KeyboardEvent) => {
    // Only the rows' keys: the header's sort buttons and resize handles have their own.
    if (editing || e.altKey || e.ctrlKey || e.metaKey || e.target !== body()) return;
    const page = Math.max(1, Math.floor((body()?.clientHeight ?? 300) / ROW_H) - 1);
    const at = pos < 0 ? 0 : pos;
    const f = FIELDS.indexOf(field);
    switch (e.key) {
      case 'ArrowDown': selectAt(pos < 0 ? 0 : at + 1); break;
      case 'ArrowUp': selectAt(at - 1); break;
      case 'PageDown': selectAt(at + page); break;
      case 'PageUp': selectAt(at - page); break;
      case 'Home': selectAt(0); break;
      case 'End': selectAt((matches ?? 1) - 1); break;
      case 'ArrowRight': setField(FIELDS[Math.min(FIELDS.length - 1, f + 1)]); break;
      case 'ArrowLeft': setField(FIELDS[Math.max(0, f - 1)]); break;
      case 'Enter': case 'F2': if (pos >= 0 && selRow) startEdit(selRow, field); break;
      default: return;
    }
    e.preventDefault();
  };

  const cell = (node: KeyRow, f: LabelField) => {
    if (editing && editing.row.index === node.index && editing.field === f) {
      const e = editing;
      return (
        <input type="text" class={'cell-edit' + (e.problem ? ' invalid' : '')} value={e.text} ref={(el) => el?.focus()}
          aria-label={`${LABEL_FIELDS.find((x) => x.field === f)?.title} of ${node.id}`} aria-invalid={e.problem ? true : undefined}
          inputMode={f === 'qty' ? 'numeric' : undefined}
          onInput={(ev) => setEditing({ ...e, text: (ev.target as HTMLInputElement).value, problem: null })}
          onKeyDown={(ev) => {
            ev.stopPropagation();
            if (ev.key === 'Enter') { ev.preventDefault(); finish(e); }
            else if (ev.key === 'Escape') { ev.preventDefault(); cancel(); }
            else if (ev.key === 'Tab') { ev.preventDefault(); if (finish(e, ev.shiftKey ? -1 : 1)) startEditNext(e, ev.shiftKey ? -1 : 1); }
          }}
          onBlur={() => { if (editingRef.current === e) finish(e); }} />
      );
    }
    const label = labelOf(project, node.id);
    const value = f === 'door' ? opensText(node, label, 16, node.opens_count) : labelText(label, f);
    const isOpens = f === 'door' && showsOpens(node, label);
    const cls = 'cell' + (node.index === sel && field === f ? ' cursor' : '') + (isOpens ? ' opens' : '');
    return (
      <span class={cls} data-field={f} onClick={() => setField(f)} onDblClick={() => startEdit(node, f)}
        title={value ? (isOpens ? `Opens ${value}` : value) : undefined}>
        {f === 'qty' && value === '' ? <span class="muted">1</span> : value}
      </span>
    );
  };
  const startEditNext = (e: Editing, move: 1 | -1) => {
    const next = FIELDS[(FIELDS.indexOf(e.field) + move + FIELDS.length) % FIELDS.length];
    requestAnimationFrame(() => startEdit(e.row, next));
  };

  const row = (p: number) => {
    const node = keys.row(p);
    if (!node) return loadingRow();
    const bad = node.macs !== 'ok';
    return [
      <span class="mono strong">{node.id}</span>,
      levelName(node, summary.levels),
      <span class="mono">{node.code || '—'}</span>,
      <span class="mono">{node.bitting}</span>,
      <span class="mono cell" title={under(node)}>{under(node)}</span>,
      bad ? <span class="macs-flag" title="Breaks the maximum adjacent cut rule: this key cannot be cut">{node.macs}</span> : 'ok',
      ...FIELDS.map((f) => cell(node, f)),
    ];
  };
  const rowClass = (p: number) => {
    const node = keys.row(p);
    if (!node) return 'loading';
    return `key-${node.kind.toLowerCase()}` + (node.macs !== 'ok' ? ' macs-bad' : '') + (node.index === sel ? ' selected' : '');
  };
  const problem = keys.error ?? error;

  return (
    <div class="schedule">
      <section class="card schedule-bar" aria-label="Schedule tools">
        <h2>Key schedule</h2>
        <FilterBox />
        <label class="check">
          <input type="checkbox" checked={onlyMacs} onChange={(e) => setOnlyMacs((e.target as HTMLInputElement).checked)} />
          Only keys that break MACS
        </label>
        <span class="spacer" />
        <span id="schedule-count" class="muted num" aria-live="polite" data-filter={matches === null ? undefined : filter}>
          {matches === null ? 'Counting the keys…' : matches === summary.keys ? `${count(matches)} keys` : `${count(matches)} of ${count(summary.keys)} keys`}
        </span>
        {summary.macs_breaks > 0 && <span id="macs-breaks" class="badge macs">{count(summary.macs_breaks)} break MACS</span>}
        {locked && <span class="badge locked-note" title="Unlock the project to change its labels">Locked: labels read-only</span>}
      </section>
      {problem && <p class="bad-text" role="alert">The keys could not be read. {problem}</p>}
      {editing && editing.problem && <p class="bad-text edit-problem" role="alert">{editing.problem}</p>}
      <div class="schedule-grid" ref={box} onKeyDown={onKey}>
        <VirtualTable label="Key schedule" columns={COLUMNS} count={rows} row={row} rowClass={rowClass}
          rowHeight={ROW_H} onRowClick={(p) => { const r = keys.row(p); if (r) choose(r, p); }}
          sort={{ column: COLUMNS.findIndex((c) => c.title === shownSort.column), descending: shownSort.descending }}
          onSort={(i) => toggleSort(LAYOUT, COLUMNS[i].title, shownSort)}
          widths={layout.widths} onResize={(title, px) => setColumnWidth(LAYOUT, title, px)}
          empty={matches !== 0 ? undefined : filter ? `No key matches "${filter}".` : 'No keys.'} />
      </div>
      <p class="muted hint">Arrow keys move; Enter or F2 edits the marked cell (← → choose it); Escape cancels; Tab moves to the next field.</p>
      {selRow
        ? <KeyDetails summary={summary} row={selRow} label={labelOf(project, selRow.id)} lockLabel={(i) => locks.row(i)?.lock.label}
          keyway={(project ? textOf(project.system.keyway) : '') || keywayDefaults().default} />
        : <section class="card key-details muted" aria-busy="true">Reading the key…</section>}
    </div>
  );
}

export const scheduleView: ViewDef = {
  id: 'schedule',
  title: 'Schedule',
  hint: 'Every key: bitting, stamp code, MACS check, door and holder',
  needsProject: true,
  component: ScheduleView,
};
