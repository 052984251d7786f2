// Keys of other systems to be cut with the order: keyway from the keyway table, bitting, tag,
// door, notes and quantity. Only a whole number of 1 or more puts one on the order; any other
// quantity, a blank one included, is marked beside its field.
import type { ExistingKey, KeywayTable, Project } from '../../api/api';
import { textOf } from '../../state/system';
import { addExisting, duplicateExisting, existingOf, existingOrdered, removeExisting, setExisting } from './edits';
import { change } from './change';

const TEXTS: Array<{ field: 'bitting' | 'tag' | 'door' | 'notes'; label: string; mono?: boolean }> = [
  { field: 'bitting', label: 'Bitting', mono: true },
  { field: 'tag', label: 'Tag', mono: true },
  { field: 'door', label: 'Door' },
  { field: 'notes', label: 'Notes' },
];

export function ExistingKeys({ project, keyways }: { project: Project; keyways: KeywayTable | null }) {
  const list = existingOf(project);
  const locked = !!project.locked;
  const ids = keyways ? Object.keys(keyways) : [];
  const firstKeyway = typeof project.system.keyway === 'string' && keyways && keyways[project.system.keyway]
    ? project.system.keyway : ids[0] ?? '';
  const set = (i: number, field: keyof ExistingKey, what: string) => (e: Event) => {
    const value = (e.target as HTMLInputElement | HTMLSelectElement).value;
    change(`Change existing key ${i + 1}'s ${what}`, (p) => setExisting(p, i, { [field]: value }));
  };
  return (
    <section class="card order-existing" aria-labelledby="order-existing-title">
      <div class="card-head">
        <h2 id="order-existing-title">Existing keys of other systems</h2>
        <span class="spacer" />
        <button type="button" id="existing-add" disabled={locked}
          onClick={() => { change('Add an existing key', (p) => addExisting(p, firstKeyway)); }}>Add a key</button>
      </div>
      {list.length === 0
        ? <p class="muted">None. Add keys of other systems here to have them cut with this order.</p>
        : (
          <table class="grid existing-table" aria-label="Existing keys">
            <thead>
              <tr>
                <th scope="col">Keyway</th>{TEXTS.map((t) => <th scope="col" key={t.field}>{t.label}</th>)}
                <th scope="col">Qty</th><th scope="col"><span class="sr-only">Actions</span></th>
              </tr>
            </thead>
            <tbody>
              {list.map((e, i) => {
                const kw = textOf(e.keyway);
                const known = kw !== '' && !!keyways && !!keyways[kw];
                const off = !existingOrdered(e.qty);
                const n = i + 1;
                return (
                  <tr key={i} data-row={i}>
                    <td>
                      <select aria-label={`Keyway of existing key ${n}`} value={kw} disabled={locked}
                        onChange={set(i, 'keyway', 'keyway')}>
                        {!known && <option value={kw}>{kw ? `${kw} (not in the table)` : '—'}</option>}
                        {ids.map((id) => <option key={id} value={id}>{keyways![id].name}</option>)}
                      </select>
                    </td>
                    {TEXTS.map((t) => (
                      <td key={t.field}>
                        <input type="text" class={t.mono ? 'mono' : ''} aria-label={`${t.label} of existing key ${n}`}
                          value={textOf(e[t.field])} readOnly={locked} onInput={set(i, t.field, t.label.toLowerCase())} />
                      </td>
                    ))}
                    <td class="qty-cell-td">
                      <span class="qty-cell">
                        <input type="text" class={off ? 'qty-input off' : 'qty-input'} inputMode="numeric"
                          aria-label={`Quantity of existing key ${n}`} aria-invalid={off ? 'true' : undefined}
                          aria-describedby={off ? `existing-mark-${i}` : undefined}
                          value={textOf(e.qty)} readOnly={locked} onInput={set(i, 'qty', 'quantity')} />
                        {off && (
                          <span class="qty-mark" id={`existing-mark-${i}`}
                            title="Only a whole number of 1 or more orders an existing key">
                            {textOf(e.qty).trim() === '' ? 'no quantity: not ordered' : 'not ordered'}
                          </span>
                        )}
                      </span>
                    </td>
                    <td class="row-actions">
                      <button type="button" class="plain" disabled={locked} aria-label={`Duplicate existing key ${n}`}
                        onClick={() => { change('Duplicate an existing key', (p) => duplicateExisting(p, i)); }}>Duplicate</button>
                      <button type="button" class="plain danger" disabled={locked} aria-label={`Remove existing key ${n}`}
                        onClick={() => { change('Remove an existing key', (p) => removeExisting(p, i)); }}>Remove</button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
    </section>
  );
}
