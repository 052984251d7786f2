// Schedule: every key with the columns of the printed key schedule and its order quantity. The
// label fields (door, issued to, date, notes, qty) are edited in place, each change one named
// step; keys that break MACS stand out; the filter is shared with Pinning and the Lock chart.
// Below the table, the selected key's blade to scale and the locks it opens.
import { useMemo, useRef, useState } from 'preact/hooks';
import type { ViewDef } from '../../components/view';
import { useStore } from '../../components/use_store';
import { VirtualTable, type Column } from '../../components/virtual_table';
import { projectStore, edit } from '../../state/project';
import { designStore } from '../../state/design';
import { keywayDefaults } from '../../state/app';
import { keyFilter } from '../../state/key_filter';
import { say } from '../../state/messages';
import { LABEL_FIELDS, labelOf, labelText, qtyProblem, setLabelField, type LabelField } from '../../state/labels';
import { filteredKeys, levelName, underText, macsBreaks, opensText, showsOpens } from '../../state/key_rows';
import { NODE_ORDER, sortedKeys, type KeySort, type SortKey } from '../../state/key_sort';
import { setColumnWidth, tableLayout, toggleSort } from '../../state/table_layout';
import type { DesignResult, KeyNode, Project } from '../../api/api';
import { textOf } from '../../state/system';
import { FilterBox } from '../../components/filter_box';
import { KeyDetails } from './key_details';
import './schedule.css';

const ROW_H = 30;
const FIELDS: LabelField[] = LABEL_FIELDS.map((f) => f.field);

/** What each sortable column sorts by. */
const SORT_BY: Record<string, SortKey> = {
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

const LAYOUT = 'schedule';

interface Editing { index: number; field: LabelField; text: string; problem: string | null }

const FIELD_NAMES: Record<LabelField, string> = {
  door: 'door', issued_to: 'holder', date: 'date of issue', notes: 'notes', qty: 'order quantity',
};

function under(node: KeyNode): string { return underText(node) || '—'; }

function ScheduleView() {
  const { project } = useStore(projectStore);
  const { design, error, building } = useStore(designStore);
  const { text: filter } = useStore(keyFilter);
  const layout = useStore(tableLayout(LAYOUT));
  const sorted = layout.sort && SORT_BY[layout.sort.column] ? layout.sort : null;
  const sort: KeySort = sorted ? { by: SORT_BY[sorted.column], descending: sorted.descending } : NODE_ORDER;
  const shownSort = sorted ?? { column: 'Key', descending: false };
  const [onlyMacs, setOnlyMacs] = useState(false);
  const [selected, setSelected] = useState(0);
  const [field, setField] = useState<LabelField>('door');
  const [editing, setEditing] = useState<Editing | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const editingRef = useRef<Editing | null>(null);
  editingRef.current = editing;

  const shown = useMemo(
    () => (design ? filteredKeys(design, project, filter, onlyMacs, sortedKeys(design, project, sort)) : new Int32Array(0)),
    [design, project?.labels, filter, onlyMacs, sort.by, sort.descending]);
  // Where each key stands in the rows shown (-1: filtered out), for the keyboard's moves.
  const positions = useMemo(() => {
    const at = new Int32Array(design ? design.nodes.length : 0).fill(-1);
    shown.forEach((index, p) => { at[index] = p; });
    return at;
  }, [shown]);
  if (!design) {
    return (
      <section class="card">
        <h2>Schedule</h2>
        <p class={error ? 'bad-text' : 'muted'} role={error ? 'alert' : undefined}>
          {error ? `The keys could not be worked out. ${error}` : building ? 'Working out the keys…' : 'No keys yet.'}
        </p>
      </section>
    );
  }
  const d: DesignResult = design;
  const sel = Math.min(selected, d.nodes.length - 1);
  const pos = sel >= 0 ? positions[sel] ?? -1 : -1;
  const locked = !!(project && project.locked);
  const breaks = macsBreaks(d);

  const body = () => box.current?.querySelector<HTMLDivElement>('.vtable-body') ?? null;
  const reveal = (p: number) => {
    const el = body();
    if (!el) return;
    if (p * ROW_H < el.scrollTop) el.scrollTop = p * ROW_H;
    else if ((p + 1) * ROW_H > el.scrollTop + el.clientHeight) el.scrollTop = (p + 1) * ROW_H - el.clientHeight;
  };
  const selectAt = (p: number) => {
    if (shown.length === 0) return;
    const q = Math.max(0, Math.min(shown.length - 1, p));
    setSelected(shown[q]);
    reveal(q);
  };
  const startEdit = (index: number, f: LabelField) => {
    if (locked) { say('This project is locked: unlock it to change its labels.', 'error'); return; }
    setSelected(index);
    setField(f);
    setEditing({ index, field: f, text: labelText(labelOf(project, d.nodes[index].id), f), problem: null });
  };
  const finish = (e: Editing, move: 0 | 1 | -1 = 0): boolean => {
    const problem = e.field === 'qty' ? qtyProblem(e.text) : null;
    if (problem) { setEditing({ ...e, problem }); return false; }
    const id = d.nodes[e.index].id;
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
      case 'End': selectAt(shown.length - 1); break;
      case 'ArrowRight': setField(FIELDS[Math.min(FIELDS.length - 1, f + 1)]); break;
      case 'ArrowLeft': setField(FIELDS[Math.max(0, f - 1)]); break;
      case 'Enter': case 'F2': if (pos >= 0) startEdit(sel, field); break;
      default: return;
    }
    e.preventDefault();
  };

  const cell = (index: number, f: LabelField, node: KeyNode) => {
    if (editing && editing.index === index && editing.field === f) {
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
    const value = f === 'door' ? opensText(node, label) : labelText(label, f);
    const isOpens = f === 'door' && showsOpens(node, label);
    const cls = 'cell' + (index === sel && field === f ? ' cursor' : '') + (isOpens ? ' opens' : '');
    return (
      <span class={cls} data-field={f} onClick={() => setField(f)} onDblClick={() => startEdit(index, f)}
        title={value ? (isOpens ? `Opens ${value}` : value) : undefined}>
        {f === 'qty' && value === '' ? <span class="muted">1</span> : value}
      </span>
    );
  };
  const startEditNext = (e: Editing, move: 1 | -1) => {
    const next = FIELDS[(FIELDS.indexOf(e.field) + move + FIELDS.length) % FIELDS.length];
    requestAnimationFrame(() => startEdit(e.index, next));
  };

  const row = (p: number) => {
    const index = shown[p];
    const node = d.nodes[index];
    const bad = node.macs !== 'ok';
    return [
      <span class="mono strong">{node.id}</span>,
      levelName(node, d.levels),
      <span class="mono">{node.code || '—'}</span>,
      <span class="mono">{node.bitting}</span>,
      <span class="mono cell" title={under(node)}>{under(node)}</span>,
      bad ? <span class="macs-flag" title="Breaks the maximum adjacent cut rule: this key cannot be cut">{node.macs}</span> : 'ok',
      ...FIELDS.map((f) => cell(index, f, node)),
    ];
  };
  const rowClass = (p: number) => {
    const node = d.nodes[shown[p]];
    return `key-${node.kind.toLowerCase()}` + (node.macs !== 'ok' ? ' macs-bad' : '') + (shown[p] === sel ? ' selected' : '');
  };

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
        <span id="schedule-count" class="muted num" aria-live="polite">
          {shown.length === d.nodes.length ? `${d.nodes.length.toLocaleString('en')} keys` : `${shown.length.toLocaleString('en')} of ${d.nodes.length.toLocaleString('en')} keys`}
        </span>
        {breaks > 0 && <span id="macs-breaks" class="badge macs">{breaks.toLocaleString('en')} break MACS</span>}
        {locked && <span class="badge locked-note" title="Unlock the project to change its labels">Locked: labels read-only</span>}
      </section>
      {editing && editing.problem && <p class="bad-text edit-problem" role="alert">{editing.problem}</p>}
      <div class="schedule-grid" ref={box} onKeyDown={onKey}>
        <VirtualTable label="Key schedule" columns={COLUMNS} count={shown.length} row={row} rowClass={rowClass}
          rowHeight={ROW_H} onRowClick={(p) => setSelected(shown[p])}
          sort={{ column: COLUMNS.findIndex((c) => c.title === shownSort.column), descending: shownSort.descending }}
          onSort={(i) => toggleSort(LAYOUT, COLUMNS[i].title, shownSort)}
          widths={layout.widths} onResize={(title, px) => setColumnWidth(LAYOUT, title, px)}
          empty={filter ? `No key matches "${filter}".` : 'No keys.'} />
      </div>
      <p class="muted hint">Arrow keys move; Enter or F2 edits the marked cell (← → choose it); Escape cancels; Tab moves to the next field.</p>
      <KeyDetails design={d} index={sel} label={labelOf(project, d.nodes[sel]?.id ?? '')}
        keyway={(project ? textOf(project.system.keyway) : '') || keywayDefaults().default} />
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
