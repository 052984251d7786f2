// A table for long lists (key schedules, cylinders, order lines): only the rows in sight are in the
// page, so 100,000 rows scroll and filter without stalls. Rows are produced on demand by `row(i)`,
// so the caller never builds an array of all rows; `count` and `rowKey` are all it needs up front.
// Every row has the same height.
//
//   <VirtualTable label="Key schedule" count={n} columns={[{ title: 'Key', width: '8em' }, ...]}
//     row={(i) => [node(i).id, node(i).bitting]} />
import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { TableHead, type Column, type TableSort } from './table_head';
import { Virtualizer, elementScroll, observeElementOffset, observeElementRect } from '@tanstack/virtual-core';

export type { Column, TableSort };

export interface VirtualTableProps {
  /** Accessible name of the table. */
  label: string;
  columns: Column[];
  count: number;
  /** The cells of row i; text is escaped like all text. */
  row: (index: number) => ComponentChildren[];
  /** A class for row i (for example the level of a key). */
  rowClass?: (index: number) => string;
  rowHeight?: number;
  /** Height of the scrolling area (CSS); the default fills the view. */
  height?: string;
  onRowClick?: (index: number) => void;
  /** Shown when there are no rows. */
  empty?: string;
  sort?: TableSort | null;
  /** Asked when the user sorts by column i (a click or Enter on its title). */
  onSort?: (column: number) => void;
  /** Widths in pixels the user gave columns, by title; they replace the columns' own. */
  widths?: Record<string, number>;
  /** Asked when the user resizes a column; with it every column gets a resize handle, and the rows
   *  scroll sideways when the columns no longer fit. */
  onResize?: (title: string, px: number) => void;
}

/** The narrowest a row can be: each column at its least ("minmax(6em, 1fr)" at 6em, "1fr" at 0). */
function minRowWidth(tracks: string[]): string {
  const least = tracks.map((t) => {
    const m = /^minmax\(([^,]+),/.exec(t);
    if (m) return m[1].trim();
    return /fr$/.test(t) ? '0px' : t;
  });
  return `calc(${least.join(' + ')} + ${tracks.length - 1} * var(--vtable-gap) + 2 * var(--vtable-pad))`;
}

const OVERSCAN = 5;

export function VirtualTable(props: VirtualTableProps) {
  const { columns, count, row, rowClass, onRowClick } = props;
  const rowHeight = props.rowHeight ?? 30;
  const scroller = useRef<HTMLDivElement>(null);
  const head = useRef<HTMLDivElement>(null);
  const [, setTick] = useState(0);
  const virtualizer = useRef<Virtualizer<HTMLDivElement, Element> | null>(null);

  if (!virtualizer.current) {
    virtualizer.current = new Virtualizer<HTMLDivElement, Element>({
      count,
      getScrollElement: () => scroller.current,
      estimateSize: () => rowHeight,
      // A few rows past each edge: enough for a wheel's step, while a long jump (a dragged scroll
      // bar, PageDown held) has fewer rows to fill in.
      overscan: OVERSCAN,
      scrollToFn: elementScroll,
      observeElementRect,
      observeElementOffset,
      onChange: () => setTick((t) => t + 1),
    });
  }
  const v = virtualizer.current;
  v.setOptions({ ...v.options, count, estimateSize: () => rowHeight });
  /** The row holding keyboard focus: its index and the key of its element. */
  const focused = useRef<{ index: number; key: number } | null>(null);

  useLayoutEffect(() => v._didMount(), []);
  useLayoutEffect(() => { v._willUpdate(); });
  useEffect(() => { v.measure(); }, [count, rowHeight]);

  const tracks = columns.map((c) => (props.widths?.[c.title] ? `${props.widths[c.title]}px` : c.width));
  const template = tracks.join(' ');
  const minWidth = props.onResize ? minRowWidth(tracks) : undefined;
  const items = v.getVirtualItems();
  const keyOf = (index: number) => index % items.length;
  // A row element lent to another row would carry the focus with it (Enter on "Delete lock 101"
  // would delete lock 350): before that, the focus goes back to the table, which keeps scrolling.
  const held = focused.current;
  if (held && !items.some((item) => item.index === held.index && keyOf(item.index) === held.key)) {
    focused.current = null;
    const body = scroller.current;
    if (body && body !== document.activeElement && body.contains(document.activeElement)) body.focus({ preventScroll: true });
  }
  const onFocusIn = (e: FocusEvent) => {
    const at = (e.target as Element).closest('[role="row"]')?.getAttribute('aria-rowindex');
    focused.current = at ? { index: Number(at) - 2, key: keyOf(Number(at) - 2) } : null;
  };
  return (
    <div class="vtable" role="table" aria-label={props.label} aria-rowcount={count + 1}>
      <div class="vtable-head" role="rowgroup" ref={head}>
        <TableHead columns={columns} template={template} widths={props.widths} sort={props.sort}
          onSort={props.onSort} onResize={props.onResize} minWidth={minWidth} />
      </div>
      {/* A fixed height must not flex: in a container of no set height the body would grow to all
          its rows, and every row would be drawn. */}
      <div class="vtable-body" ref={scroller} role="rowgroup" tabIndex={0} onFocusIn={onFocusIn}
        onScroll={minWidth ? () => { if (head.current && scroller.current) head.current.scrollLeft = scroller.current.scrollLeft; } : undefined}
        style={props.height ? { height: props.height, flex: 'none' } : { height: '100%' }}>
        {/* A row of its own: a row group holding no row is no table to a screen reader. */}
        {count === 0 && props.empty && <div class="vtable-empty" role="row"><div role="cell">{props.empty}</div></div>}
        <div style={{ height: `${v.getTotalSize()}px`, position: 'relative' }}>
          {/* Rows are keyed by their place among those drawn, not by their index: a row scrolled
              out of sight lends its elements to the one scrolled in, so a long jump changes the
              text of the rows drawn instead of building them all anew. */}
          {items.map((item) => (
            <div role="row" aria-rowindex={item.index + 2} key={keyOf(item.index)}
              class={'vtable-row' + (rowClass ? ' ' + rowClass(item.index) : '') + (onRowClick ? ' clickable' : '')}
              style={{ gridTemplateColumns: template, height: `${rowHeight}px`, transform: `translateY(${item.start}px)`, minWidth }}
              onClick={onRowClick ? () => onRowClick(item.index) : undefined}>
              {row(item.index).map((cell, i) => (
                <div role="cell" key={i} class={columns[i]?.align ? `align-${columns[i].align}` : ''}>{cell}</div>
              ))}
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
