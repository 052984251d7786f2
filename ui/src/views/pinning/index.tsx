// Pinning: the pin kit of the job, then every entry door and room cylinder as a block like the
// print sheet's (pin stack per chamber, opens, keys per lock). The blocks are virtualised: a
// 100,000-key system has 100,000 cylinders. The key filter (shared with the Schedule) narrows the
// blocks to the locks of the matching keys and doors.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { Virtualizer, elementScroll, observeElementOffset, observeElementRect } from '@tanstack/virtual-core';
import type { ViewDef } from '../../components/view';
import { useStore } from '../../components/use_store';
import { projectStore } from '../../state/project';
import { designStore } from '../../state/design';
import { keyFilter } from '../../state/key_filter';
import { keyMatcher, lockKey } from '../../state/key_rows';
import { labelOf } from '../../state/labels';
import { textOf } from '../../state/system';
import { maxWafersOf, tallStackWarning } from '../../state/wafers';
import type { DesignResult, PinKit, Project } from '../../api/api';
import { FilterBox } from '../../components/filter_box';
import { CylinderBlock, blockHeight } from './cylinder_block';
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

/** Which doors and room cylinders the filter keeps: those whose own label, bitting or opens text
 *  holds the filter, or whose key (the change key, or the door's group master) matches it. */
function filterLocks(d: DesignResult, p: Project | null, text: string): { doors: Int32Array; rooms: Int32Array } {
  const all = (n: number) => Int32Array.from({ length: n }, (_, i) => i);
  const match = keyMatcher(d, p, text);
  if (!match) return { doors: all(d.doors.length), rooms: all(d.pinning.length) };
  const q = text.trim().toLowerCase();
  const pick = (list: typeof d.pinning, door: boolean) => {
    const out = new Int32Array(list.length);
    let k = 0;
    for (let i = 0; i < list.length; i += 1) {
      const c = list[i];
      if (match(lockKey(d, { door, index: i })) || c.label.toLowerCase().includes(q)) out[k++] = i;
    }
    return out.subarray(0, k);
  };
  return { doors: pick(d.doors, true), rooms: pick(d.pinning, false) };
}

type Item = { head: string } | { door: boolean; from: number; to: number };

function PinningView() {
  const { project } = useStore(projectStore);
  const { design, error, building } = useStore(designStore);
  const { text: filter } = useStore(keyFilter);
  const scroller = useRef<HTMLDivElement>(null);
  const [perRow, setPerRow] = useState(3);
  const [, setTick] = useState(0);

  const locks = useMemo(() => (design ? filterLocks(design, project, filter) : null), [design, project?.labels, filter]);
  const items = useMemo<Item[]>(() => {
    if (!design || !locks) return [];
    const out: Item[] = [];
    const add = (list: Int32Array, door: boolean, title: string) => {
      if (list.length === 0) return;
      out.push({ head: `${title} (${list.length.toLocaleString('en')})` });
      for (let i = 0; i < list.length; i += perRow) out.push({ door, from: i, to: Math.min(list.length, i + perRow) });
    };
    add(locks.doors, true, 'Group / entry door cylinders');
    add(locks.rooms, false, 'Room cylinders — one block per cylinder');
    return out;
  }, [design, locks, perRow]);

  const sizeOf = (i: number): number => {
    const it = items[i];
    if (!it || !design || !locks) return HEAD_H;
    if ('head' in it) return HEAD_H;
    const list = it.door ? locks.doors : locks.rooms;
    const cyls = it.door ? design.doors : design.pinning;
    let rows = 1;
    for (let k = it.from; k < it.to; k += 1) rows = Math.max(rows, cyls[list[k]].rows);
    return blockHeight(rows) + 10;
  };

  const virtualizer = useRef<Virtualizer<HTMLDivElement, Element> | null>(null);
  if (!virtualizer.current) {
    virtualizer.current = new Virtualizer<HTMLDivElement, Element>({
      count: 0, getScrollElement: () => scroller.current, estimateSize: () => HEAD_H, overscan: 4,
      scrollToFn: elementScroll, observeElementRect, observeElementOffset, onChange: () => setTick((t) => t + 1),
    });
  }
  const v = virtualizer.current;
  v.setOptions({ ...v.options, count: items.length, estimateSize: sizeOf });
  useLayoutEffect(() => v._didMount(), []);
  useLayoutEffect(() => { v._willUpdate(); });
  useEffect(() => { v.measure(); }, [items]);
  useEffect(() => {
    const el = scroller.current;
    if (!el) return undefined;
    const fit = () => setPerRow(Math.max(1, Math.floor((el.clientWidth - 8) / BLOCK_MIN_W)));
    fit();
    const ro = new ResizeObserver(fit);
    ro.observe(el);
    return () => ro.disconnect();
  }, [design !== null]);

  if (!design || !locks) {
    return (
      <section class="card">
        <h2>Pinning</h2>
        <p class={error ? 'bad-text' : 'muted'} role={error ? 'alert' : undefined}>
          {error ? `The cylinders could not be worked out. ${error}` : building ? 'Working out the cylinders…' : 'No cylinders yet.'}
        </p>
      </section>
    );
  }
  const d = design;
  const doorLabel = (room: number) => textOf(labelOf(project, d.nodes[lockKey(d, { door: false, index: room })].id).door);
  const total = d.doors.length + d.pinning.length;
  const most = maxWafersOf(project);
  const tall = tallStackWarning(d, most);
  const shown = locks.doors.length + locks.rooms.length;

  return (
    <div class="pinning">
      <Kit kit={d.kit} />
      <section class="card pinning-bar" aria-label="Pinning tools">
        <h2>Cylinders</h2>
        <FilterBox placeholder="Filter by door or key" />
        <span class="spacer" />
        <span id="pinning-count" class="muted num" aria-live="polite">
          {shown === total ? `${total.toLocaleString('en')} cylinders` : `${shown.toLocaleString('en')} of ${total.toLocaleString('en')} cylinders`}
        </span>
      </section>
      {d.spec.sfic && (
        <p class="bad-text note">{d.spec.name} is an interchangeable core. These stacks are the operating shear line only: the
          control shear line for the control key is not worked out here.</p>
      )}
      <p class="muted note">Bottom row is the bottom pin (it rests on the key). Each row above it is a master pin, smallest shear line
        first. Blank means no wafer in that chamber.</p>
      {tall && <p class="note tall-note" id="pinning-tall"><span class="tall-key" aria-hidden="true">!</span>{tall} Such chambers are
        marked with "!".</p>}
      <div class="cyl-list" ref={scroller} tabIndex={0} role="region" aria-label="Cylinders">
        {items.length === 0 && <p class="muted empty">{filter ? `No cylinder matches "${filter}".` : 'This system has no cylinders.'}</p>}
        <div style={{ height: `${v.getTotalSize()}px`, position: 'relative' }}>
          {v.getVirtualItems().map((vi) => {
            const it = items[vi.index];
            if (!it) return null;
            const style = { transform: `translateY(${vi.start}px)`, height: `${vi.size}px` };
            if ('head' in it) return <h3 key={vi.key} class="cyl-head" style={style}>{it.head}</h3>;
            const list = it.door ? locks.doors : locks.rooms;
            const blocks = [];
            for (let k = it.from; k < it.to; k += 1) {
              const idx = list[k];
              blocks.push(it.door
                ? <CylinderBlock key={`d${idx}`} cyl={d.doors[idx]} most={most} />
                : <CylinderBlock key={`r${idx}`} cyl={d.pinning[idx]} door={doorLabel(idx)} most={most} />);
            }
            return <div key={vi.key} class="cyl-row" style={{ ...style, gridTemplateColumns: `repeat(${perRow}, 1fr)` }}>{blocks}</div>;
          })}
        </div>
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
