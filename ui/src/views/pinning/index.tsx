// Pinning: the pin kit of the job, then every entry door and room cylinder as a block like the
// print sheet's (pin stack per chamber, opens, keys per lock). The blocks are virtualised and read
// from the design the back end holds, a window of locks at a time: a 100,000-key system has
// 100,000 cylinders. The key filter (shared with the Schedule) narrows the blocks to the locks of
// the matching keys and doors; the back end applies it over the whole design.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { Virtualizer, elementScroll, observeElementOffset, observeElementRect } from '@tanstack/virtual-core';
import type { ViewDef } from '../../components/view';
import { useStore } from '../../components/use_store';
import { useRowWindows } from '../../components/use_rows';
import { projectStore } from '../../state/project';
import { heldDesignStore } from '../../state/held_design';
import { lockWindows, showHeld } from '../../state/design_windows';
import { keyFilter } from '../../state/key_filter';
import { labelOf } from '../../state/labels';
import { textOf } from '../../state/system';
import { maxWafersOf, tallStackWarning } from '../../state/wafers';
import type { LockRow, PinKit } from '../../api/api';
import { FilterBox } from '../../components/filter_box';
import { CylinderBlock, blockHeight } from './cylinder_block';
import { itemAt, itemCount, itemSizes, stackRowsOf, type Shape } from './layout';
import './pinning.css';

const BLOCK_MIN_W = 300;
const HEAD_H = 44;

function Kit({ kit }: { kit: PinKit }) {
  const n = Math.max(kit.bottoms.length, kit.masters.length);
  return (
    <section class="card kit" aria-label="Pin kit">
      <h2>Pins for these cylinders</h2>
      <div class="kit-body">
        <table class="grid kit-table" aria-label="Pin kit counts">
          <thead><tr><th scope="col">Bottom pin</th><th scope="col" class="align-right">Qty</th><th scope="col">Master wafer</th>
            <th scope="col" class="align-right">Length</th><th scope="col" class="align-right">Qty</th></tr></thead>
          <tbody>
            {Array.from({ length: n }, (_, i) => {
              const b = kit.bottoms[i];
              const m = kit.masters[i];
              return (
                <tr key={i}>
                  <td class="mono">{b ? `#${b.depth}` : ''}</td><td class="align-right num">{b ? b.count.toLocaleString('en') : ''}</td>
                  <td class="mono">{m ? `${m.steps} steps` : ''}</td><td class="align-right num">{m ? `${m.inches.toFixed(3)} in` : ''}</td>
                  <td class="align-right num">{m ? m.count.toLocaleString('en') : ''}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
        <dl class="kit-sums">
          <div><dt>Cylinders</dt><dd id="kit-cylinders">{kit.cylinders.toLocaleString('en')}</dd></div>
          <div><dt>Room / entry</dt><dd>{kit.change_cylinders.toLocaleString('en')} / {kit.door_cylinders.toLocaleString('en')}</dd></div>
          <div><dt>Chambers</dt><dd>{kit.chambers.toLocaleString('en')}</dd></div>
          <div><dt>Top pins</dt><dd>{kit.top_pins.toLocaleString('en')}</dd></div>
          <div><dt>Springs</dt><dd>{kit.springs.toLocaleString('en')}</dd></div>
          <div><dt>Master wafers</dt><dd>{kit.master_total.toLocaleString('en')}</dd></div>
        </dl>
      </div>
    </section>
  );
}

function PinningView() {
  const { project } = useStore(projectStore);
  const { summary, error, building } = useStore(heldDesignStore);
  const { text: filter } = useStore(keyFilter);
  const locks = useRowWindows(() => lockWindows());
  const scroller = useRef<HTMLDivElement>(null);
  const [perLine, setPerLine] = useState(3);
  const [, setTick] = useState(0);

  showHeld(locks, { filter });
  const matches = locks.matches;
  // A new design (an option toggled) keeps the list's lines and place under the same filter, its
  // blocks standing as placeholders until their rows come: the counts rarely change, and the list
  // does not fall back to its top.
  const known = useRef<{ filter: string; doors: number; matches: number } | null>(null);
  if (matches !== null) known.current = { filter, doors: locks.latest?.doors ?? 0, matches };
  const last = known.current && known.current.filter === filter ? known.current : null;
  const shape: Shape = last ? { doors: last.doors, rooms: last.matches - last.doors, perLine } : { doors: 0, rooms: 0, perLine };
  const wafers = summary?.wafers ?? [];
  const lineHeight = (door: boolean) => blockHeight(stackRowsOf(wafers, door)) + 10;
  const sizeOf = itemSizes(shape, HEAD_H, lineHeight(true), lineHeight(false));
  // Until the back end has said how many locks this filter keeps, the first window is asked for.
  if (summary && !last) locks.row(0);

  const virtualizer = useRef<Virtualizer<HTMLDivElement, Element> | null>(null);
  // One line past each edge: a line holds a few blocks of whole pin tables, each a few hundred
  // pixels tall, so more would double what is laid out when the view opens.
  if (!virtualizer.current) {
    virtualizer.current = new Virtualizer<HTMLDivElement, Element>({
      count: 0, getScrollElement: () => scroller.current, estimateSize: () => HEAD_H, overscan: 1,
      scrollToFn: elementScroll, observeElementRect, observeElementOffset, onChange: () => setTick((t) => t + 1),
    });
  }
  const v = virtualizer.current;
  v.setOptions({ ...v.options, count: itemCount(shape), estimateSize: sizeOf });
  useLayoutEffect(() => v._didMount(), []);
  useLayoutEffect(() => { v._willUpdate(); });
  const layout = `${shape.doors}:${shape.rooms}:${perLine}:${lineHeight(true)}:${lineHeight(false)}`;
  useEffect(() => { v.measure(); }, [layout]);
  useEffect(() => {
    const el = scroller.current;
    if (!el) return undefined;
    const fit = () => setPerLine(Math.max(1, Math.floor((el.clientWidth - 8) / BLOCK_MIN_W)));
    fit();
    const ro = new ResizeObserver(fit);
    ro.observe(el);
    return () => ro.disconnect();
  }, [summary !== null]);

  if (!summary) {
    return (
      <section class="card">
        <h2>Pinning</h2>
        <p class={error ? 'bad-text' : 'muted'} role={error ? 'alert' : undefined}>
          {error ? `The cylinders could not be worked out. ${error}` : building ? 'Working out the cylinders…' : 'No cylinders yet.'}
        </p>
      </section>
    );
  }
  const total = summary.doors + summary.cylinders;
  const most = maxWafersOf(project);
  const tall = tallStackWarning(summary.wafers, most);
  const count = matches === null ? 'Finding the cylinders…'
    : matches === total ? `${total.toLocaleString('en')} cylinders` : `${matches.toLocaleString('en')} of ${total.toLocaleString('en')} cylinders`;
  const block = (row: LockRow) => (row.door
    ? <CylinderBlock key={`d${row.index}`} cyl={row.lock} most={most} />
    : <CylinderBlock key={`r${row.index}`} cyl={row.lock} door={textOf(labelOf(project, row.key_id).door)} most={most} />);
  let waiting = false;

  const lines = v.getVirtualItems().map((vi) => {
    const it = itemAt(shape, vi.index);
    if (!it) return null;
    const style = { transform: `translateY(${vi.start}px)`, height: `${vi.size}px` };
    if ('head' in it) return <h3 key={vi.key} class="cyl-head" style={style}>{it.head}</h3>;
    const blocks = [];
    for (let k = 0; k < it.count; k += 1) {
      const row = locks.row(it.first + k);
      if (row) blocks.push(block(row));
      else {
        waiting = true;
        blocks.push(<div key={`w${it.first + k}`} class="cyl-wait" style={{ height: `${vi.size - 10}px` }} />);
      }
    }
    return <div key={vi.key} class="cyl-row" style={{ ...style, gridTemplateColumns: `repeat(${perLine}, 1fr)` }}>{blocks}</div>;
  });

  return (
    <div class="pinning">
      <Kit kit={summary.kit} />
      <section class="card pinning-bar" aria-label="Pinning tools">
        <h2>Cylinders</h2>
        <FilterBox placeholder="Filter by door or key" />
        <span class="spacer" />
        <span id="pinning-count" class="muted num" aria-live="polite">{count}</span>
      </section>
      {summary.spec.sfic && (
        <p class="bad-text note">{summary.spec.name} is an interchangeable core. These stacks are the operating shear line only: the
          control shear line for the control key is not worked out here.</p>
      )}
      <p class="muted note">Bottom row is the bottom pin (it rests on the key). Each row above it is a master pin, smallest shear line
        first. Blank means no wafer in that chamber.</p>
      {tall && <p class="note tall-note" id="pinning-tall"><span class="tall-key" aria-hidden="true">!</span>{tall} Such chambers are
        marked with "!".</p>}
      <div class="cyl-list" ref={scroller} tabIndex={0} role="region" aria-label="Cylinders" aria-busy={waiting || matches === null}>
        {locks.error && <p class="bad-text empty" role="alert">The cylinders could not be read. {locks.error}</p>}
        {!locks.error && !last && <p class="muted waiting">Finding the cylinders…</p>}
        {matches === 0 && <p class="muted empty">{filter ? `No cylinder matches "${filter}".` : 'This system has no cylinders.'}</p>}
        <div style={{ height: `${v.getTotalSize()}px`, position: 'relative' }}>{lines}</div>
      </div>
    </div>
  );
}

export const pinningView: ViewDef = {
  id: 'pinning',
  title: 'Pinning',
  hint: 'How every cylinder and entry door is pinned, and the pin kit',
  needsProject: true,
  component: PinningView,
};
