// Lock chart: the system as a matrix of keys (rows: the top master, the masters, the change keys)
// against entry doors and cylinders (columns), with a mark where a key opens a lock. It follows
// the key filter of the Schedule (columns narrow to the locks the shown keys open), scrolls both
// ways without building the whole matrix (only the cells in sight are drawn), and prints.
import { useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { ViewDef } from '../../components/view';
import { useStore } from '../../components/use_store';
import { projectStore } from '../../state/project';
import { designStore } from '../../state/design';
import { keyFilter } from '../../state/key_filter';
import { lockCylinder } from '../../state/key_rows';
import { say } from '../../state/messages';
import type { DesignResult } from '../../api/api';
import { FilterBox } from '../../components/filter_box';
import { chartModel, columnCount, columnLock, opens, type ChartModel } from './chart_model';
import { printChart, PRINT_MAX_COLUMNS, PRINT_MAX_ROWS } from './print_chart';
import './lockchart.css';

const RH = 24;
const CW = 26;
const HEAD_H = 92;
const ROWHEAD_W = 150;

function keyLabel(d: DesignResult, i: number): string {
  const n = d.nodes[i];
  return n.code ? `${n.id} · ${n.code}` : n.id;
}

function Matrix({ d, m }: { d: DesignResult; m: ChartModel }) {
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
  useLayoutEffect(() => { const el = scroller.current; if (el) { el.scrollTop = 0; el.scrollLeft = 0; measure(); } }, [m]);
  const onScroll = () => {
    cancelAnimationFrame(frame.current);
    frame.current = requestAnimationFrame(measure);
  };

  const rows = m.rows.length;
  const cols = columnCount(m);
  const r0 = Math.max(0, Math.floor(view.top / RH) - 4);
  const r1 = Math.min(rows, Math.ceil((view.top + view.h) / RH) + 4);
  const c0 = Math.max(0, Math.floor(view.left / CW) - 4);
  const c1 = Math.min(cols, Math.ceil((view.left + view.w - ROWHEAD_W) / CW) + 4);

  const heads = [];
  const marks = [];
  for (let c = c0; c < c1; c += 1) {
    const lock = columnLock(m, c);
    const cyl = lockCylinder(d, lock);
    heads.push(
      <div key={c} class={lock.door ? 'col-head door' : 'col-head'} style={{ left: `${ROWHEAD_W + c * CW}px` }}
        title={`${cyl.label}: ${cyl.opens}`}><span>{cyl.label}</span></div>,
    );
  }
  const rowHeads = [];
  for (let r = r0; r < r1; r += 1) {
    const key = m.rows[r];
    const node = d.nodes[key];
    rowHeads.push(
      <div key={r} class={`row-head key-${node.kind.toLowerCase()}`} style={{ top: `${r * RH}px` }}>{keyLabel(d, key)}</div>,
    );
    for (let c = c0; c < c1; c += 1) {
      const lock = columnLock(m, c);
      if (opens(d, key, lock)) {
        marks.push(
          <span key={`${r}-${c}`} class={lock.door ? 'mark door' : 'mark'} style={{ top: `${r * RH}px`, left: `${ROWHEAD_W + c * CW}px` }}
            data-key={node.id} data-lock={lockCylinder(d, lock).label} />,
        );
      }
    }
  }
  const width = ROWHEAD_W + cols * CW;
  return (
    <div class="chart-scroll" ref={scroller} onScroll={onScroll} tabIndex={0} role="region"
      aria-label={`Lock chart: ${rows.toLocaleString('en')} keys by ${cols.toLocaleString('en')} locks; a mark where a key opens a lock`}>
      <div class="chart-space" style={{ width: `${width}px` }}>
        <div class="chart-head" style={{ width: `${width}px`, height: `${HEAD_H}px` }}>
          <div class="chart-corner" style={{ width: `${ROWHEAD_W}px`, height: `${HEAD_H}px` }}>Key \ lock</div>
          {heads}
        </div>
        <div class="chart-body" style={{ width: `${width}px`, height: `${rows * RH}px`, backgroundPosition: `${ROWHEAD_W}px 0` }}>
          <div class="chart-rowheads" style={{ width: `${ROWHEAD_W}px`, height: `${rows * RH}px` }}>{rowHeads}</div>
          {marks}
        </div>
      </div>
    </div>
  );
}

function LockChartView() {
  const { project } = useStore(projectStore);
  const { design, error, building } = useStore(designStore);
  const { text: filter } = useStore(keyFilter);
  const model = useMemo(() => (design ? chartModel(design, project, filter) : null), [design, project?.labels, filter]);
  if (!design || !model) {
    return (
      <section class="card">
        <h2>Lock chart</h2>
        <p class={error ? 'bad-text' : 'muted'} role={error ? 'alert' : undefined}>
          {error ? `The keys could not be worked out. ${error}` : building ? 'Working out the keys…' : 'No keys yet.'}
        </p>
      </section>
    );
  }
  const cols = columnCount(model);
  const onPrint = () => {
    const problem = printChart(design, model, project);
    if (problem) say(problem, 'error');
  };
  return (
    <div class="lockchart">
      <section class="card chart-bar" aria-label="Lock chart tools">
        <h2>Lock chart</h2>
        <FilterBox />
        <span class="spacer" />
        <span id="chart-count" class="muted num">
          {model.rows.length.toLocaleString('en')} keys × {cols.toLocaleString('en')} locks
        </span>
        <button type="button" onClick={onPrint}
          title={`Prints the chart as shown (up to ${PRINT_MAX_ROWS} keys and ${PRINT_MAX_COLUMNS} locks; filter a larger system first)`}>
          Print…
        </button>
      </section>
      {model.rows.length === 0
        ? <p class="muted">No key matches "{filter}".</p>
        : <Matrix d={design} m={model} />}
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
