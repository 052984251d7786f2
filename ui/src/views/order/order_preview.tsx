// The order lines exactly as the print-outs make them (the back end's own builder): quantity, key
// type and blank, bitting, stamp, what, note, MACS and id, keys that break MACS marked, the total.
import type { OrderPreview } from '../../api/api';
import { VirtualTable } from '../../components/virtual_table';

interface Props { preview: OrderPreview | null; current: boolean; error: string | null }

export function OrderPreviewCard({ preview, current, error }: Props) {
  const lines = preview ? preview.lines : [];
  let breaks = 0;
  for (const l of lines) if (l.macs !== 'ok') breaks += 1;
  return (
    <section class="card order-preview" aria-labelledby="order-preview-title" data-preview={current ? 'current' : 'stale'}>
      <div class="card-head">
        <h2 id="order-preview-title">Order preview</h2>
        <span class="muted">{current ? 'as the print-outs make it' : 'updating…'}</span>
        <span class="spacer" />
        {preview && (
          <span id="order-total" class="order-total">
            <strong>{preview.total}</strong> key{preview.total === 1 ? '' : 's'} in total on {lines.length} line{lines.length === 1 ? '' : 's'}
          </span>
        )}
      </div>
      {error && <p class="bad-text" role="alert">The order could not be worked out. {error}</p>}
      {preview && (
        <dl class="order-head">
          {preview.header.map(([label, value]) => (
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
      {preview && (
        <div class="order-table" style={{ height: `${34 + 30 * Math.min(Math.max(lines.length, 2), 13) + 4}px` }}>
          <VirtualTable label="Order lines" count={lines.length}
            empty="No lines: every quantity leaves its key off the order."
            rowClass={(i) => (lines[i].macs !== 'ok' ? 'macs-bad' : '')}
            columns={[
              { title: 'Qty', width: '3.5em', align: 'right' }, { title: 'Key type / blank', width: 'minmax(9em, 1.4fr)' },
              { title: 'Bitting', width: '7em' }, { title: 'Stamp', width: '7em' }, { title: 'What', width: '7.5em' },
              { title: 'Note', width: 'minmax(6em, 1fr)' }, { title: 'MACS', width: '7em' }, { title: 'Id', width: '6em' },
            ]}
            row={(i) => {
              const l = lines[i];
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
