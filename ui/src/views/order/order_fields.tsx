// The order record: who supplies the keys, by when and where to, and the notes printed below the lines.
import type { ComponentChildren } from 'preact';
import type { Order, Project } from '../../api/api';
import { textOf } from '../../state/system';
import { setOrderField } from './edits';
import { change } from './change';

const FIELDS: Array<{ field: keyof Order; label: string; hint?: string }> = [
  { field: 'number', label: 'Order no.' },
  { field: 'date', label: 'Date', hint: 'Day of printing' },
  { field: 'supplier', label: 'Supplier' },
  { field: 'contact', label: 'Contact' },
  { field: 'needed_by', label: 'Needed by' },
  { field: 'ship_to', label: 'Deliver to' },
];

export function OrderFields({ project, exports }: { project: Project; exports: ComponentChildren }) {
  const order = project.order ?? {};
  const locked = !!project.locked;
  const set = (field: keyof Order, label: string) => (e: Event) => {
    change(`Set the order's ${label.toLowerCase()}`, (p) => setOrderField(p, field, (e.target as HTMLInputElement).value));
  };
  return (
    <section class="card order-record" aria-labelledby="order-record-title">
      <div class="card-head">
        <h2 id="order-record-title">Key cutting order</h2>
        <span class="spacer" />
        {exports}
      </div>
      <div class="fields">
        {FIELDS.map(({ field, label, hint }) => (
          <label class="field" key={field}>
            <span>{label}</span>
            <input type="text" id={`order-${field}`} value={textOf(order[field])} readOnly={locked}
              placeholder={hint} onInput={set(field, label)} />
          </label>
        ))}
      </div>
      <label class="field order-notes">
        <span>Notes printed below the lines</span>
        <textarea id="order-notes" rows={2} value={textOf(order.notes)} readOnly={locked} onInput={set('notes', 'notes')} />
      </label>
    </section>
  );
}
