// The Audit view's table of every lock of an audit, read in windows of the audit the back end keeps
// (a generated design's or a recorded system's), sorted there in the order chosen.
import { useRef, useState } from 'preact/hooks';
import type { AuditLockRow, AuditSort, HeldAudit } from '../../api/api';
import { useRowWindows } from '../../components/use_rows';
import { VirtualTable, type Column } from '../../components/virtual_table';
import type { AuditLockQuery } from '../../state/audit';
import type { RowWindows } from '../../state/row_windows';
import { kindWord, listed } from '../../state/audit_words';

const SORTS: Array<[AuditSort, string]> = [
  ['order', 'Lock order (rooms, then entry doors)'],
  ['incidental', 'Incidental bittings, most first'],
  ['unplanned', 'Keys not pinned for, most first'],
  ['operating', 'Bittings that turn it, most first'],
];

const DOOR: Column = { title: 'Door', width: 'minmax(8em, 2fr)' };
const COLUMNS: Column[] = [
  { title: 'Lock', width: 'minmax(6em, 1fr)' },
  { title: 'Kind', width: '7em' },
  { title: 'Turned by bittings', width: '9em', align: 'right' },
  { title: 'Keys', width: '5em', align: 'right' },
  { title: 'Incidental bittings', width: '9em', align: 'right' },
  { title: 'Keys not pinned for', width: 'minmax(8em, 2fr)' },
];

/** The keys not pinned for a lock, the rest counted. */
function unplannedText(l: AuditLockRow): string {
  return l.unplanned_count === 0 ? '—' : listed(l.unplanned, l.unplanned_count, l.unplanned.length);
}

/** Every lock of the audit `result`, read through windows `source` makes. `doors` names the door of
 *  each lock label (a column of its own); null leaves the column out (a record names no doors, and
 *  its locks' own order is the record's). */
export function LocksTable({ result, source, label, doors, gone }: {
  result: HeldAudit; source: () => RowWindows<AuditLockRow, AuditLockQuery>; label: string;
  doors: Map<string, string> | null; gone: boolean;
}) {
  const [by, setBy] = useState<AuditSort>('order');
  const windows = useRowWindows(source);
  const seq = useAuditSeq(result);
  windows.select(gone ? null : result.handle, { sort: by, seq });
  const problem = windows.error;
  const columns = doors ? [COLUMNS[0], DOOR, ...COLUMNS.slice(1)] : COLUMNS;
  const loading = columns.map((_, i) => (i === 0 ? '…' : ''));
  return (
    <section class="card audit-locks" aria-labelledby="audit-locks-title">
      <div class="card-head">
        <h2 id="audit-locks-title">Locks ({result.locks.toLocaleString('en-US')})</h2>
        <span class="spacer" />
        <label class="inline-field"><span>Sort by</span>
          <select id="audit-sort" value={by} onChange={(e) => setBy((e.currentTarget as HTMLSelectElement).value as AuditSort)}>
            {SORTS.map(([id, text]) => (
              <option key={id} value={id}>{id === 'order' && !doors ? 'Record order' : text}</option>
            ))}
          </select>
        </label>
      </div>
      {problem && <p id="audit-locks-error" class="bad-text" role="alert">The locks could not be read. {problem}</p>}
      {gone && <p id="audit-locks-gone" class="muted">The locks of this audit are no longer held: run the audit again to see them.</p>}
      {!gone && <div class="audit-table" aria-busy={windows.matches === null && !problem}>
        <VirtualTable label={label} count={result.locks} height="380px" columns={columns}
          rowClass={(i) => { const l = windows.row(i); return !l ? 'loading' : l.unplanned_count ? 'lock-bad' : ''; }}
          row={(i) => {
            const l = windows.row(i);
            if (!l) return loading;
            const cells = [l.label, kindWord(l.kind), l.operating.toLocaleString('en-US'),
              String(l.keys), l.incidental.toLocaleString('en-US'), unplannedText(l)];
            if (doors) cells.splice(1, 0, doors.get(l.label) ?? '');
            return cells;
          }} />
      </div>}
    </section>
  );
}

/** A number that changes with every audit answer, so windows of one are never shown for the next
 *  (a new audit of the same design answers under the same handle). */
function useAuditSeq(result: HeldAudit): number {
  const seen = useRef<{ result: HeldAudit | null; seq: number }>({ result: null, seq: 0 });
  if (seen.current.result !== result) seen.current = { result, seq: seen.current.seq + 1 };
  return seen.current.seq;
}
