// The quantity of each key of the system: a default per level for keys with none of their own, one
// field per key, and "set all" for a level or for the keys the filter shows. A quantity that leaves a key off the order is marked beside its field; the
// mark comes from the back end's own order lines, so it says exactly what the print-outs will do.
import { useMemo, useState } from 'preact/hooks';
import type { DesignResult, Label, Project } from '../../api/api';
import { VirtualTable } from '../../components/virtual_table';
import { filteredKeys, levelName as kindOf } from '../../state/key_rows';
import { textOf } from '../../state/system';
import { say } from '../../state/messages';
import { blankQty, levelDefaultText, setQty } from './edits';
import { change } from './change';
import { LevelDefaults } from './level_defaults';

function levelName(level: number, levels: number): string {
  if (level === 1) return 'the top master (TMK)';
  if (level === levels) return `level ${level}: the change keys`;
  return `level ${level}: the masters`;
}

interface Props {
  project: Project;
  design: DesignResult | null;
  designError: string | null;
  /** Ids of the system's keys on the order, by the back end's reading; null while it is being worked out. */
  ordered: Set<string> | null;
}

export function SystemKeys({ project, design, designError, ordered }: Props) {
  const [filter, setFilter] = useState('');
  const [bulk, setBulk] = useState('');
  const [scope, setScope] = useState('shown');
  const labels: Record<string, Label> = project.labels ?? {};
  const locked = !!project.locked;
  const nodes = design ? design.nodes : null;

  // The Schedule's matcher: its per-design cache of key texts, one pass per filter change; labels
  // matter only while a filter is set.
  const shown = useMemo(() => (design ? filteredKeys(design, project, filter) : new Int32Array(0)),
    [design, filter, filter.trim() ? project.labels : null]);

  if (!design || !nodes) {
    return (
      <section class="card" aria-labelledby="order-keys-title">
        <h2 id="order-keys-title">Keys of this system</h2>
        {designError ? <p class="bad-text" role="alert">The keys could not be worked out. {designError}</p>
          : <p class="muted">Working out the keys…</p>}
      </section>
    );
  }

  const applyAll = () => {
    let ids: string[];
    let what: string;
    if (scope === 'shown') {
      ids = Array.from(shown, (i) => nodes[i].id);
      what = filter.trim() ? `the ${ids.length} keys shown` : `all ${ids.length} keys`;
    } else {
      const level = Number(scope);
      ids = nodes.filter((n) => n.level === level).map((n) => n.id);
      what = levelName(level, design.levels);
    }
    if (ids.length === 0) { say('No key to set: the filter shows none.', 'error'); return; }
    if (change(`Set the quantity of ${ids.length} key${ids.length === 1 ? '' : 's'}`, (p) => setQty(p, ids, bulk))) {
      say(bulk.trim() ? `Quantity "${bulk}" set for ${what}.` : `Quantity cleared for ${what}: each is ordered once.`, 'ok');
    }
  };

  const levelsList = Array.from({ length: design.levels }, (_, i) => i + 1);
  return (
    <section class="card order-keys" aria-labelledby="order-keys-title">
      <div class="card-head">
        <h2 id="order-keys-title">Keys of this system</h2>
        <span class="spacer" />
        <input type="search" id="order-filter" aria-label="Filter the keys" placeholder="Filter by key, stamp, bitting, door…"
          value={filter} onInput={(e) => setFilter((e.target as HTMLInputElement).value)} />
      </div>
      <LevelDefaults project={project} levels={design.levels} />
      <div class="bulk-qty" role="group" aria-label="Set the quantity of many keys">
        <label class="check">
          <span>Set quantity</span>
          <input type="text" id="bulk-qty" class="qty-input" inputMode="numeric" value={bulk} placeholder="1"
            readOnly={locked} onInput={(e) => setBulk((e.target as HTMLInputElement).value)} />
        </label>
        <label class="check">
          <span>for</span>
          <select id="bulk-scope" value={scope} onChange={(e) => setScope((e.target as HTMLSelectElement).value)}>
            <option value="shown">{filter.trim() ? `the ${shown.length} keys shown` : `all ${nodes.length} keys`}</option>
            {levelsList.map((l) => <option key={l} value={String(l)}>{levelName(l, design.levels)}</option>)}
          </select>
        </label>
        <button type="button" id="bulk-apply" disabled={locked} onClick={applyAll}>Set</button>
        <span class="muted hint">A blank quantity orders the key in its level's default (once when there is none); 0 leaves it off the order.</span>
      </div>
      <div class="order-table" style={{ height: `${34 + 34 * Math.min(Math.max(shown.length, 3), 9) + 4}px` }}>
        <VirtualTable label="Quantity of each key" count={shown.length} rowHeight={34}
          empty={filter.trim() ? `No key matches "${filter}".` : 'This system has no keys.'}
          columns={[
            { title: 'Key', width: '6em' }, { title: 'What', width: '8em' }, { title: 'Stamp', width: '7em' },
            { title: 'Bitting', width: '8em' }, { title: 'Door', width: 'minmax(6em, 1fr)' }, { title: 'Qty', width: '15em' },
          ]}
          row={(i) => {
            const n = nodes[shown[i]];
            const lab = labels[n.id];
            const qty = lab ? lab.qty : undefined;
            const off = ordered !== null && !ordered.has(n.id);
            return [
              <span class="mono">{n.id}</span>, kindOf(n, design.levels), <span class="mono">{n.code || n.id}</span>,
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
