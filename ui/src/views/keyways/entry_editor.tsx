// The editor of one keyway entry: the 14 members with their units, members the program does not
// know listed as kept, and the back end's refusal beside the member it names.
import { setId, setMember, truthy, KNOWN_MEMBERS, type DraftEntry, type Refusal } from './draft';
import { textOf as text } from '../../state/system';
import { decOf, mul, parseDec, plain } from '../../state/decimal';

interface NumberField { member: string; label: string; unit: string; inches?: boolean }
const DEPTH_FIELDS: NumberField[] = [
  { member: 'pins', label: 'Cuts (pins)', unit: 'chambers, 1 to 12' },
  { member: 'dmin', label: 'Shallowest depth (dmin)', unit: 'depth number' },
  { member: 'dmax', label: 'Deepest depth (dmax)', unit: 'depth number' },
  { member: 'macs', label: 'MACS', unit: 'depth numbers between neighbours' },
  { member: 'root0', label: 'Blade left at dmin (root0)', unit: 'in', inches: true },
  { member: 'inc', label: 'Depth step (inc)', unit: 'in per depth', inches: true },
  { member: 'first', label: 'First cut (first)', unit: 'in from the shoulder', inches: true },
  { member: 'space', label: 'Cut spacing (space)', unit: 'in', inches: true },
];

/** "= 8.509 mm" for a length typed in inches, when it reads as a number. */
function inMm(v: unknown): string {
  const d = parseDec(typeof v === 'number' ? String(v) : text(v));
  return d ? `= ${plain(mul(d, decOf(25.4)))} mm` : '';
}

function FieldError({ id, refusal, member }: { id: string; refusal: Refusal | null; member: string }) {
  if (!refusal || refusal.member !== member) return null;
  return <span id={id} class="field-error" role="alert">{refusal.text}</span>;
}

export function EntryEditor({ entry, refusal, inUse }: { entry: DraftEntry; refusal: Refusal | null; inUse: boolean }) {
  const r = entry.record;
  const fid = (m: string) => `kw-${entry.uid}-${m}`;
  const described = (m: string) => (refusal && refusal.member === m ? `${fid(m)}-error` : undefined);
  const textField = (member: string, label: string, hint?: string) => (
    <label class="field">
      <span>{label}</span>
      <input type="text" id={fid(member)} value={text(r[member])} aria-describedby={described(member)}
        aria-invalid={refusal?.member === member ? 'true' : undefined}
        onInput={(e) => setMember(entry.uid, member, (e.target as HTMLInputElement).value)} />
      {hint && <small class="muted">{hint}</small>}
      <FieldError id={`${fid(member)}-error`} refusal={refusal} member={member} />
    </label>
  );
  const unknown = Object.keys(r).filter((k) => !KNOWN_MEMBERS.includes(k));
  return (
    <section class="kw-editor" aria-label={`Keyway ${entry.id}`}>
      <div class="kw-editor-head">
        <h3>Keyway <span class="mono">{entry.id || '(no id)'}</span></h3>
        {!truthy(r.verified, true) && <span class="badge warn">unverified: check this chart before cutting</span>}
        {inUse && <span class="badge">used by the open project</span>}
      </div>
      {refusal && refusal.member === null && <p id="keyways-refusal" class="bad-text" role="alert">{refusal.text}</p>}
      <div class="fields">
        <label class="field">
          <span>Id</span>
          <input type="text" id={fid('id')} class="mono" value={entry.id} readOnly={!entry.fresh}
            aria-describedby={described('id')} aria-invalid={refusal?.member === 'id' ? 'true' : undefined}
            onInput={(e) => setId(entry.uid, (e.target as HTMLInputElement).value)} />
          {!entry.fresh && <small class="muted">Projects name their keyway by id: duplicate to make a new one.</small>}
          <FieldError id={`${fid('id')}-error`} refusal={refusal} member="id" />
        </label>
        {textField('name', 'Name')}
        {textField('label', 'Label for pick lists', 'Empty: the name')}
        {textField('blank', 'Key blank', 'Printed on cutting orders')}
      </div>
      <h4>Depths and spacing</h4>
      <div class="fields kw-numbers">
        {DEPTH_FIELDS.map((f) => (
          <label class="field" key={f.member}>
            <span>{f.label}</span>
            <input type="text" inputMode="decimal" id={fid(f.member)} class="num" value={text(r[f.member])}
              aria-describedby={described(f.member) ?? `${fid(f.member)}-unit`}
              aria-invalid={refusal?.member === f.member ? 'true' : undefined}
              onInput={(e) => setMember(entry.uid, f.member, (e.target as HTMLInputElement).value)} />
            <small id={`${fid(f.member)}-unit`} class="muted">{f.unit}{f.inches ? ` ${inMm(r[f.member])}` : ''}</small>
            <FieldError id={`${fid(f.member)}-error`} refusal={refusal} member={f.member} />
          </label>
        ))}
      </div>
      <div class="kw-checks">
        <label class="check">
          <input type="checkbox" id={fid('verified')} checked={truthy(r.verified, true)}
            onChange={(e) => setMember(entry.uid, 'verified', (e.target as HTMLInputElement).checked)} />
          Verified: checked against my own depth chart
        </label>
        <label class="check">
          <input type="checkbox" id={fid('sfic')} checked={truthy(r.sfic)}
            onChange={(e) => setMember(entry.uid, 'sfic', (e.target as HTMLInputElement).checked)} />
          Small format interchangeable core (SFIC)
        </label>
      </div>
      <label class="field">
        <span>Note</span>
        <textarea id={fid('note')} rows={2} value={text(r.note)}
          onInput={(e) => setMember(entry.uid, 'note', (e.target as HTMLTextAreaElement).value)} />
        <FieldError id={`${fid('note')}-error`} refusal={refusal} member="note" />
      </label>
      {unknown.length > 0 && (
        <div class="kw-unknown">
          <h4>Other members</h4>
          <p class="muted">Not used by Tolvik; kept as they are and written back with the entry.</p>
          <dl>{unknown.map((k) => <div key={k}><dt class="mono">{k}</dt><dd class="mono">{text(r[k])}</dd></div>)}</dl>
        </div>
      )}
    </section>
  );
}
