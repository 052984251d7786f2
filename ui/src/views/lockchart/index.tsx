// Lock chart: the system as a matrix of keys (rows: the top master, the masters, the change keys)
// against entry doors and cylinders (columns), with a mark where a key opens a lock. It follows
// the key filter of the Schedule (columns narrow to the locks the shown keys open) and reads only
// the rows and columns in sight from the design the back end holds, so a system of any size
// scrolls both ways; cells whose key or lock is still being read say so. It prints.
import type { JSX } from 'preact';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { ViewDef } from '../../components/view';
import { useStore } from '../../components/use_store';
import { useRowWindows } from '../../components/use_rows';
import { projectStore } from '../../state/project';
import { heldDesignStore } from '../../state/held_design';
import { keyWindows, lockWindows, showHeld } from '../../state/design_windows';
import type { RowWindows } from '../../state/row_windows';
import { keyFilter } from '../../state/key_filter';
import { say } from '../../state/messages';
import type { KeyQuery, KeyRow, KeyWindow, LockQuery, LockRow, LockWindow } from '../../api/api';
import { FilterBox } from '../../components/filter_box';
import { chartKeys, chartLocks, keyLabel, opens } from './chart_model';
import { printChart, PRINT_MAX_COLUMNS, PRINT_MAX_ROWS } from './print_chart';
import './lockchart.css';

const RH = 24;
const CW = 26;
const HEAD_H = 92;
const ROWHEAD_W = 150;

const count = (n: number) => n.toLocaleString('en');

interface Sized { rows: number; cols: number }

/** The lines between the cells in sight, one plain box each. A background pattern over the whole
 *  chart (millions of pixels each way in a large system) took longer to paint than all else when
 *  the chart was shown, and a pattern over the cells in sight still did. */
function Lines({ r0, r1, c0, c1 }: { r0: number; r1: number; c0: number; c1: number }) {
  const across = { left: `${ROWHEAD_W + c0 * CW}px`, width: `${(c1 - c0) * CW}px` };
  const down = { top: `${r0 * RH}px`, height: `${(r1 - r0) * RH}px` };
  const lines = [];
  for (let r = r0; r < r1; r += 1) lines.push(<div key={`r${r}`} class="chart-line" style={{ ...across, top: `${r * RH}px`, height: '1px' }} />);
  for (let c = c0; c < c1; c += 1) lines.push(<div key={`c${c}`} class="chart-line" style={{ ...down, left: `${ROWHEAD_W + c * CW}px`, width: '1px' }} />);
  return <div aria-hidden="true">{lines}</div>;
}

function Matrix({ keys, locks, size, filter }: {
  keys: RowWindows<KeyRow, KeyQuery, KeyWindow>; locks: RowWindows<LockRow, LockQuery, LockWindow>; size: Sized; filter: string;
}) {
  const scroller = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, left: 0, w: 1200, h: 700 });
  const frame = useRef(0);
  const measure = () => {
    const el = scroller.current;
    if (!el) return;
    setView({ top: el.scrollTop, left: el.scrollLeft, w: el.clientWidth, h: el.clientHeight });
  };
  useLayoutEffect(() => {
    measure();
    const el = scroller.current;
    if (!el) return undefined;
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);
  // Another filter shows other keys: back to the corner. A new design of the same filter keeps the place.
  useLayoutEffect(() => { const el = scroller.current; if (el) { el.scrollTop = 0; el.scrollLeft = 0; measure(); } }, [filter]);
  const onScroll = () => {
    cancelAnimationFrame(frame.current);
    frame.current = requestAnimationFrame(measure);
  };

  const { rows, cols } = size;
  const r0 = Math.max(0, Math.floor(view.top / RH) - 4);
  const r1 = Math.min(rows, Math.ceil((view.top + view.h) / RH) + 4);
  const c0 = Math.max(0, Math.floor(view.left / CW) - 4);
  const c1 = Math.min(cols, Math.ceil((view.left + view.w - ROWHEAD_W) / CW) + 4);

  const heads = [];
  const columns: Array<LockRow | undefined> = [];
  let waiting = false;
  for (let c = c0; c < c1; c += 1) {
    const lock = locks.row(c);
    columns.push(lock);
    const left = { left: `${ROWHEAD_W + c * CW}px` };
    if (!lock) {
      waiting = true;
      heads.push(<div key={c} class="col-head loading" style={left} title="Loading…"><span>…</span></div>);
      continue;
    }
    heads.push(
      <div key={c} class={lock.door ? 'col-head door' : 'col-head'} style={left}
        title={`${lock.lock.label}: ${lock.lock.opens}`}><span>{lock.lock.label}</span></div>,
    );
  }
  const rowHeads = [];
  const marks: JSX.Element[] = [];
  for (let r = r0; r < r1; r += 1) {
    const key = keys.row(r);
    const top = `${r * RH}px`;
    if (!key) {
      waiting = true;
      rowHeads.push(<div key={r} class="row-head loading" style={{ top }}>Loading…</div>);
      continue;
    }
    rowHeads.push(<div key={r} class={`row-head key-${key.kind.toLowerCase()}`} style={{ top }}>{keyLabel(key)}</div>);
    columns.forEach((lock, i) => {
      if (!lock || !opens(key, lock)) return;
      const c = c0 + i;
      marks.push(
        <span key={`${r}-${c}`} class={lock.door ? 'mark door' : 'mark'} style={{ top, left: `${ROWHEAD_W + c * CW}px` }}
          data-key={key.id} data-lock={lock.lock.label} />,
      );
    });
  }
  const width = ROWHEAD_W + cols * CW;
  return (
    <div class="chart-scroll" ref={scroller} onScroll={onScroll} tabIndex={0} role="region" aria-busy={waiting ? 'true' : undefined}
      aria-label={`Lock chart: ${count(rows)} keys by ${count(cols)} locks; a mark where a key opens a lock`}>
      <div class="chart-space" style={{ width: `${width}px` }}>
        <div class="chart-head" style={{ width: `${width}px`, height: `${HEAD_H}px` }}>
          <div class="chart-corner" style={{ width: `${ROWHEAD_W}px`, height: `${HEAD_H}px` }}>Key \ lock</div>
          {heads}
        </div>
        <div class="chart-body" style={{ width: `${width}px`, height: `${rows * RH}px` }}>
          <Lines r0={r0} r1={r1} c0={c0} c1={c1} />
          <div class="chart-rowheads" style={{ width: `${ROWHEAD_W}px`, height: `${rows * RH}px` }}>{rowHeads}</div>
          {marks}
        </div>
      </div>
    </div>
  );
}

function LockChartView() {
  const { project } = useStore(projectStore);
  const { summary, error, building } = useStore(heldDesignStore);
  const { text: filter } = useStore(keyFilter);
  const keys = useRowWindows(() => keyWindows());
  const locks = useRowWindows(() => lockWindows());
  const [printing, setPrinting] = useState(false);
  showHeld(keys, chartKeys(filter));
  showHeld(locks, chartLocks(filter));

  // A new design (an option toggled) keeps the chart's size and place under the same filter, its
  // cells waiting for their rows, rather than falling back to an empty view.
  const known = useRef<Sized & { filter: string } | null>(null);
  if (keys.matches !== null && locks.matches !== null) known.current = { filter, rows: keys.matches, cols: locks.matches };
  const size = known.current && known.current.filter === filter ? known.current : null;
  // Until the back end has said how many keys and locks the filter keeps, the first of each is asked for.
  if (summary && !size) { keys.row(0); locks.row(0); }

  if (!summary) {
    return (
      <section class="card">
        <h2>Lock chart</h2>
        <p class={error ? 'bad-text' : 'muted'} role={error ? 'alert' : undefined}>
          {error ? `The keys could not be worked out. ${error}` : building ? 'Working out the keys…' : 'No keys yet.'}
        </p>
      </section>
    );
  }
  const problem = keys.error ?? locks.error;
  const onPrint = async () => {
    setPrinting(true);
    const refused = await printChart(summary.handle, filter, project);
    setPrinting(false);
    if (refused) say(refused, 'error');
  };
  return (
    <div class="lockchart">
      <section class="card chart-bar" aria-label="Lock chart tools">
        <h2>Lock chart</h2>
        <FilterBox />
        <span class="spacer" />
        <span id="chart-count" class="muted num">
          {size ? `${count(size.rows)} keys × ${count(size.cols)} locks` : 'Reading the keys and locks…'}
        </span>
        <button type="button" onClick={() => { void onPrint(); }} disabled={printing}
          title={`Prints the chart as shown (up to ${PRINT_MAX_ROWS} keys and ${PRINT_MAX_COLUMNS} locks; filter a larger system first)`}>
          {printing ? 'Preparing…' : 'Print…'}
        </button>
      </section>
      {problem && <p class="bad-text" role="alert">The chart could not be read. {problem}</p>}
      {size && size.rows === 0 && <p class="muted">No key matches "{filter}".</p>}
      {size && size.rows > 0 && <Matrix keys={keys} locks={locks} size={size} filter={filter} />}
    </div>
  );
}

export const lockChartView: ViewDef = {
  id: 'lockchart',
  title: 'Lock chart',
  hint: 'Which key opens which lock, as a matrix',
  needsProject: true,
  component: LockChartView,
};
