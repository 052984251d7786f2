// The order lines exactly as the print-outs make them (the back end's own builder): quantity, key
// type and blank, bitting, stamp, what, note, MACS and id, keys that break MACS marked, the total.
// The lines are read in windows of the order the back end keeps with the held design.
import { isOrderGone, type HeldOrder } from '../../api/api';
import { VirtualTable } from '../../components/virtual_table';
import { useRowWindows } from '../../components/use_rows';
import { orderLineWindows } from '../../state/held_order';

interface Props {
  order: HeldOrder | null; current: boolean; error: string | null;
  /** Hears that the back end no longer keeps the order shown. */
  gone: () => void;
}

const COLUMNS = [
  { title: 'Qty', width: '3.5em', align: 'right' as const }, { title: 'Key type / blank', width: 'minmax(9em, 1.4fr)' },
  { title: 'Bitting', width: '7em' }, { title: 'Stamp', width: '7em' }, { title: 'What', width: '7.5em' },
  { title: 'Note', width: 'minmax(6em, 1fr)' }, { title: 'MACS', width: '7em' }, { title: 'Id', width: '6em' },
];
const loadingRow = () => [<span class="muted">Loading…</span>, ...COLUMNS.slice(1).map(() => '')];

export function OrderPreviewCard({ order, current, error, gone }: Props) {
  const lines = useRowWindows(() => orderLineWindows(gone));
  lines.select(order ? order.handle : null, { order: order ? order.order : '' });
  const count = order ? order.lines : 0;
  const breaks = order ? order.macs_breaks : 0;
  return (
    <section class="card order-preview" aria-labelledby="order-preview-title" data-preview={current ? 'current' : 'stale'}>
      <div class="card-head">
        <h2 id="order-preview-title">Order preview</h2>
        <span class="muted">{current ? 'as the print-outs make it' : 'updating…'}</span>
        <span class="spacer" />
        {order && (
          <span id="order-total" class="order-total">
            <strong>{order.total}</strong> key{order.total === 1 ? '' : 's'} in total on {count} line{count === 1 ? '' : 's'}
          </span>
        )}
      </div>
      {error && <p class="bad-text" role="alert">The order could not be worked out. {error}</p>}
      {lines.error && !error && !isOrderGone({ error: lines.error }) && <p class="bad-text" role="alert">The order's lines could not be read. {lines.error}</p>}
      {order && (
        <dl class="order-head">
          {order.header.map(([label, value]) => (
            <div key={label}><dt>{label}</dt><dd>{value || '\u00a0'}</dd></div>
          ))}
        </dl>
      )}
      {breaks > 0 && (
        <p class="macs-warning" id="order-macs">
          {breaks} line{breaks === 1 ? ' breaks' : 's break'} the maximum adjacent cut rule (MACS); marked below. They are
          still ordered.
        </p>
      )}
      {order && (
        <div class="order-table" style={{ height: `${34 + 30 * Math.min(Math.max(count, 2), 13) + 4}px` }}>
          <VirtualTable label="Order lines" count={count}
            empty="No lines: every quantity leaves its key off the order."
            rowClass={(i) => (lines.row(i)?.macs ?? 'ok') !== 'ok' ? 'macs-bad' : ''}
            columns={COLUMNS}
            row={(i) => {
              const l = lines.row(i);
              if (!l) return loadingRow();
              return [
                <strong>{l.qty}</strong>, l.keyway, <span class="mono">{l.bitting}</span>, <span class="mono">{l.stamp}</span>, l.what, l.note,
                l.macs === 'ok' ? 'ok' : <span class="bad-text" title="Breaks the maximum adjacent cut rule">✖ {l.macs}</span>,
                <span class="mono">{l.id}</span>,
              ];
            }} />
        </div>
      )}
    </section>
  );
}
