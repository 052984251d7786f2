// The quantity of each key of the system: a default per level for keys with none of their own, one
// field per key, and "set all" for a level or for the keys the filter shows. A quantity that leaves
// a key off the order is marked beside its field; the mark comes from the back end's own order
// lines, so it says exactly what the print-outs will do. The keys are read a window at a time from
// the design the back end holds (it filters them too).
import { useState } from 'preact/hooks';
import type { DesignSummary, KeyQuery, Label, Project } from '../../api/api';
import { VirtualTable } from '../../components/virtual_table';
import { useRowWindows } from '../../components/use_rows';
import { keyWindows, showHeld } from '../../state/design_windows';
import { levelName as kindOf } from '../../state/key_rows';
import { textOf } from '../../state/system';
import { say } from '../../state/messages';
import { blankQty, levelDefaultText, setQty } from './edits';
import { change } from './change';
import { keyIds, levelRange, BULK_MOST } from './key_ids';
import { LevelDefaults } from './level_defaults';

function levelName(level: number, levels: number): string {
  if (level === 1) return 'the top master (TMK)';
  if (level === levels) return `level ${level}: the change keys`;
  return `level ${level}: the masters`;
}

const COLUMNS = [
  { title: 'Key', width: '6em' }, { title: 'What', width: '8em' }, { title: 'Stamp', width: '7em' },
  { title: 'Bitting', width: '8em' }, { title: 'Door', width: 'minmax(6em, 1fr)' }, { title: 'Qty', width: '15em' },
];
/** A row whose window is still being read: as high as the others, saying so in its first cell. */
const loadingRow = () => [<span class="muted">Loading…</span>, ...COLUMNS.slice(1).map(() => '')];

interface Props {
  project: Project;
  summary: DesignSummary | null;
  designError: string | null;
  /** Whether the order leaves off a key of the system, by the back end's reading; null while it is being worked out. */
  leftOff: ((id: string, level: number) => boolean) | null;
}

export function SystemKeys({ project, summary, designError, leftOff }: Props) {
  const [filter, setFilter] = useState('');
  const [bulk, setBulk] = useState('');
  const [scope, setScope] = useState('shown');
  const [setting, setSetting] = useState(false);
  const [bulkProblem, setBulkProblem] = useState<string | null>(null);
  const keys = useRowWindows(() => keyWindows());
  const labels: Record<string, Label> = project.labels ?? {};
  const locked = !!project.locked;
  const text = filter.trim();
  const query: KeyQuery = text ? { filter: text } : {};
  showHeld(keys, query);
  const shown = keys.matches;
  // Until the back end has said how many keys the filter keeps, the first window is asked for.
  if (summary && shown === null) keys.row(0);

  if (!summary) {
    return (
      <section class="card" aria-labelledby="order-keys-title">
        <h2 id="order-keys-title">Keys of this system</h2>
        {designError ? <p class="bad-text" role="alert">The keys could not be worked out. {designError}</p>
          : <p class="muted">Working out the keys…</p>}
      </section>
    );
  }

  const applyAll = async () => {
    const level = scope === 'shown' ? null : Number(scope);
    const range = level === null ? { query, first: 0, count: shown ?? 0 } : levelRange(summary, level);
    const what = level !== null ? levelName(level, summary.levels) : text ? `the ${range.count} keys shown` : `all ${range.count} keys`;
    setBulkProblem(null);
    if (level === null && shown === null) { setBulkProblem('The keys are still being read: set them once they are shown.'); return; }
    if (range.count === 0) { setBulkProblem('No key to set: the filter shows none.'); return; }
    if (range.count > BULK_MOST) {
      setBulkProblem(`That is ${range.count.toLocaleString('en')} keys: set at most ${BULK_MOST.toLocaleString('en')} at once ` +
        '(filter them first), or give a whole level its default quantity above.');
      return;
    }
    setSetting(true);
    const ids = await keyIds(summary.handle, range);
    setSetting(false);
    if (typeof ids === 'string') { setBulkProblem(ids); return; }
    if (change(`Set the quantity of ${ids.length} key${ids.length === 1 ? '' : 's'}`, (p) => setQty(p, ids, bulk))) {
      say(bulk.trim() ? `Quantity "${bulk}" set for ${what}.` : `Quantity cleared for ${what}: each is ordered once.`, 'ok');
    }
  };

  const levelsList = Array.from({ length: summary.levels }, (_, i) => i + 1);
  const count = shown ?? 0;
  return (
    <section class="card order-keys" aria-labelledby="order-keys-title">
      <div class="card-head">
        <h2 id="order-keys-title">Keys of this system</h2>
        <span class="spacer" />
        <input type="search" id="order-filter" aria-label="Filter the keys" placeholder="Filter by key, stamp, bitting, door…"
          value={filter} onInput={(e) => { setFilter((e.target as HTMLInputElement).value); setBulkProblem(null); }} />
      </div>
      <LevelDefaults project={project} levels={summary.levels} />
      <div class="bulk-qty" role="group" aria-label="Set the quantity of many keys">
        <label class="check">
          <span>Set quantity</span>
          <input type="text" id="bulk-qty" class="qty-input" inputMode="numeric" value={bulk} placeholder="1"
            readOnly={locked} onInput={(e) => setBulk((e.target as HTMLInputElement).value)} />
        </label>
        <label class="check">
          <span>for</span>
          <select id="bulk-scope" value={scope} onChange={(e) => { setScope((e.target as HTMLSelectElement).value); setBulkProblem(null); }}
            aria-describedby={bulkProblem ? 'bulk-problem' : undefined}>
            <option value="shown">{shown === null ? 'the keys shown' : text ? `the ${shown} keys shown` : `all ${shown} keys`}</option>
            {levelsList.map((l) => <option key={l} value={String(l)}>{levelName(l, summary.levels)}</option>)}
          </select>
        </label>
        <button type="button" id="bulk-apply" disabled={locked || setting} onClick={() => { void applyAll(); }}>
          {setting ? 'Reading the keys…' : 'Set'}
        </button>
        {bulkProblem
          ? <span id="bulk-problem" class="bad-text" role="alert">{bulkProblem}</span>
          : <span class="muted hint">A blank quantity orders the key in its level's default (once when there is none); 0 leaves it off the order.</span>}
      </div>
      <div class="order-table" style={{ height: `${34 + 34 * Math.min(Math.max(count, 3), 9) + 4}px` }} aria-busy={shown === null ? 'true' : undefined}>
        <VirtualTable label="Quantity of each key" count={shown === null ? 1 : shown} rowHeight={34}
          empty={text ? `No key matches "${filter}".` : 'This system has no keys.'}
          columns={COLUMNS}
          row={(i) => {
            const n = keys.row(i);
            if (!n) return loadingRow();
            const lab = labels[n.id];
            const qty = lab ? lab.qty : undefined;
            const off = leftOff !== null && leftOff(n.id, n.level);
            return [
              <span class="mono">{n.id}</span>, kindOf(n, summary.levels), <span class="mono">{n.code || n.id}</span>,
              <span class="mono">{n.bitting}</span>, textOf(lab?.door),
              <QtyField id={n.id} qty={qty} off={off} locked={locked} fallback={levelDefaultText(project, n.level)} />,
            ];
          }} />
      </div>
    </section>
  );
}

interface QtyProps {
  id: string;
  qty: unknown;
  /** Left off the order, by the back end's reading. */
  off: boolean;
  locked: boolean;
  /** What a blank field orders: the level's default, or "1". */
  fallback: string;
}

function QtyField({ id, qty, off, locked, fallback }: QtyProps) {
  const markId = `qty-mark-${id.replace(/[^A-Za-z0-9_-]/g, '_')}`;
  // A blank field is not wrong when its level's default leaves the key off; its own quantity is.
  const own = !blankQty(qty);
  return (
    <span class="qty-cell">
      <input type="text" class={off && own ? 'qty-input off' : 'qty-input'} inputMode="numeric" data-key={id}
        aria-label={`Quantity of ${id}`} aria-describedby={off ? markId : undefined} aria-invalid={off && own ? 'true' : undefined}
        value={qty === undefined ? '' : textOf(qty)} placeholder={fallback} readOnly={locked}
        onInput={(e) => { change(`Set the quantity of ${id}`, (p) => setQty(p, [id], (e.target as HTMLInputElement).value)); }} />
      {off && (
        <span class="qty-mark" id={markId}
          title={own ? 'Only a whole number of 1 or more orders a key (blank takes its level\'s default)' : 'Its level\'s default leaves it off'}>
          {own ? 'not ordered' : 'not ordered: level default'}
        </span>
      )}
    </span>
  );
}
