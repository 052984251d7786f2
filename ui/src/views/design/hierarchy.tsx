// The system as a tree: TMK → masters → change keys, with counts, each branch opened on demand.
// The keys come from the design the back end holds: the top master from its summary, and the keys
// beneath a key, a window at a time, once that key is opened (never the whole key list).
import { useState } from 'preact/hooks';
import type { DesignSummary, KeyRow } from '../../api/api';
import { useRowWindows } from '../../components/use_rows';
import { childWindows, showHeld } from '../../state/design_windows';

const SHOW = 60;

function plural(n: number, word: string): string { return `${n.toLocaleString('en')} ${word}${n === 1 ? '' : 's'}`; }

/** The keys directly beneath `parent`, the first `more` of them drawn; those still on their way
 *  from the back end stand as a line that says so. The first of them may be `known` already (the
 *  summary gives those beneath the top master). */
function Children({ parent, count, levels, known }: { parent: number; count: number; levels: number; known: KeyRow[] }) {
  // Every page asked stays held: only the children drawn are asked, and "Show more" draws more.
  const windows = useRowWindows(() => childWindows(parent, { pageSize: SHOW, pagesHeld: Number.MAX_SAFE_INTEGER }));
  showHeld(windows, {});
  const [more, setMore] = useState(SHOW);
  const shown = Math.min(count, more);
  const items = [];
  let waiting = false;
  for (let k = 0; k < shown; k += 1) {
    const row = k < known.length ? known[k] : windows.row(k);
    if (!row) waiting = true;
    items.push(row
      ? <Branch key={k} row={row} levels={levels} known={[]} />
      : <li key={k} class="tree-wait muted">{windows.error ? '' : 'Loading…'}</li>);
  }
  return (
    <ul aria-busy={waiting && !windows.error}>
      {windows.error && <li class="bad-text" role="alert">These keys could not be read. {windows.error}</li>}
      {items}
      {count > more && (
        <li><button type="button" class="plain" onClick={() => setMore(more + SHOW * 4)}>Show more ({(count - more).toLocaleString('en')} left)</button></li>
      )}
    </ul>
  );
}

function Branch({ row, levels, known }: { row: KeyRow; levels: number; known: KeyRow[] }) {
  const childLevel = row.level + 1;
  const children = childLevel <= levels ? row.children : 0;
  const [open, setOpen] = useState(row.level === 1);
  const label = (
    <>
      <span class="tree-id">{row.id}</span>
      {row.code && <span class="tree-code mono">{row.code}</span>}
      <span class="tree-bitting mono">{row.bitting}</span>
      {row.macs !== 'ok' && <span class="badge warn">{row.macs}</span>}
      {children > 0 && <span class="tree-count muted">{plural(children, childLevel === levels ? 'key' : 'master')}
        {row.level < levels - 1 ? `, ${plural(row.opens_count, 'change key')}` : ''}</span>}
    </>
  );
  return (
    <li class={`tree-node level-${Math.min(row.level, 4)}`}>
      {children > 0
        ? <button type="button" class="tree-toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
            <span class="caret" aria-hidden="true">{open ? '▾' : '▸'}</span>{label}
          </button>
        : <div class="tree-leaf">{label}</div>}
      {open && children > 0 && <Children parent={row.index} count={children} levels={levels} known={known} />}
    </li>
  );
}

export function Hierarchy({ summary }: { summary: DesignSummary }) {
  const top = summary.top[0];
  return (
    <div class="hierarchy">
      <ul class="tree" aria-label="Keys of the system">
        {top && <Branch row={top} levels={summary.levels} known={summary.top_children} />}
      </ul>
    </div>
  );
}
