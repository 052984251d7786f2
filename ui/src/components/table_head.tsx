// The header row of a VirtualTable. Plain titles by default; with `onSort` a sortable column's title
// is a button (click, Enter or Space) and the sorted column carries aria-sort; with `onResize` each
// column has a handle on its right edge, dragged with the mouse or moved with the arrow keys.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { clampWidth as clamp, MAX_WIDTH as MAX_COLUMN, MIN_WIDTH as MIN_COLUMN } from '../state/table_layout';

export interface Column {
  title: string;
  /** A CSS grid track: "8em", "1fr", "minmax(6em, 2fr)". */
  width: string;
  align?: 'left' | 'right' | 'center';
  /** With `onSort`: the title is a button that sorts by this column. */
  sortable?: boolean;
}

/** The column the rows are sorted by (the caller sorts them; the table shows which). */
export interface TableSort { column: number; descending: boolean }

const STEP = 10;
const BIG_STEP = 50;

interface Props {
  columns: Column[];
  template: string;
  widths?: Record<string, number>;
  sort?: TableSort | null;
  onSort?: (column: number) => void;
  onResize?: (title: string, px: number) => void;
  minWidth?: string;
}

export function TableHead({ columns, template, widths, sort, onSort, onResize, minWidth }: Props) {
  const row = useRef<HTMLDivElement>(null);
  // What each column measures, for the handles' values (a column of "1fr" has no set width): read
  // when the columns or the table's width change, never on the renders that scrolling makes.
  const [measured, setMeasured] = useState<number[]>([]);
  const resizable = !!onResize;
  useLayoutEffect(() => {
    const el = row.current;
    if (!resizable || !el) return undefined;
    const measure = () => {
      const now = [...el.children].map((c) => Math.round(c.getBoundingClientRect().width));
      setMeasured((was) => (now.length === was.length && now.every((w, i) => w === was[i]) ? was : now));
    };
    measure();
    const watch = new ResizeObserver(measure);
    watch.observe(el);
    return () => watch.disconnect();
  }, [template, resizable]);

  return (
    <div class="vtable-row" role="row" aria-rowindex={1} style={{ gridTemplateColumns: template, minWidth }} ref={row}>
      {columns.map((c, i) => {
        const sorted = sort && sort.column === i ? sort : null;
        const cls = (c.align ? `align-${c.align}` : '') + (onResize ? ' resizable' : '');
        return (
          <div role="columnheader" key={c.title} class={cls}
            aria-sort={sorted ? (sorted.descending ? 'descending' : 'ascending') : undefined}>
            {onSort && c.sortable
              ? (
                <button type="button" class="vtable-sort" onClick={() => onSort(i)}
                  title={`Sort by ${c.title.toLowerCase()}${sorted && !sorted.descending ? ', descending' : ''}`}>
                  {c.title}<span class="sort-mark" aria-hidden="true">{sorted ? (sorted.descending ? '▼' : '▲') : ''}</span>
                </button>
              )
              : c.title}
            {onResize && (
              <ResizeHandle title={c.title} width={widths?.[c.title] ?? measured[i] ?? MIN_COLUMN} onResize={onResize} />
            )}
          </div>
        );
      })}
    </div>
  );
}

function ResizeHandle({ title, width, onResize }: { title: string; width: number; onResize: (title: string, px: number) => void }) {
  const drag = useRef<{ x: number; width: number } | null>(null);
  const widthOf = (el: HTMLElement) => el.parentElement!.getBoundingClientRect().width;
  return (
    <div class="vtable-resize" role="separator" aria-orientation="vertical" tabIndex={0}
      aria-label={`Width of the ${title} column`} aria-valuenow={clamp(width)} aria-valuemin={MIN_COLUMN} aria-valuemax={MAX_COLUMN}
      title="Drag, or use the arrow keys, to change the width"
      onPointerDown={(e) => {
        e.preventDefault();
        const el = e.currentTarget as HTMLElement;
        el.setPointerCapture(e.pointerId);
        drag.current = { x: e.clientX, width: widthOf(el) };
      }}
      onPointerMove={(e) => { if (drag.current) onResize(title, clamp(drag.current.width + e.clientX - drag.current.x)); }}
      onPointerUp={() => { drag.current = null; }}
      onPointerCancel={() => { drag.current = null; }}
      onKeyDown={(e) => {
        if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
        e.preventDefault();
        e.stopPropagation();
        const step = (e.shiftKey ? BIG_STEP : STEP) * (e.key === 'ArrowLeft' ? -1 : 1);
        onResize(title, clamp(widthOf(e.currentTarget as HTMLElement) + step));
      }} />
  );
}
