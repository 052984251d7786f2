// The selected key: its label written out in full (the table's cells cut long texts), its blade
// drawn to scale by the back end, and the locks it opens. The key's row carries the first keys it
// opens and how many; the labels of its own room cylinder and entry door are read from the held
// design's locks (entry doors first, then the room cylinders in change-key order).
import type { DesignSummary, KeyNode, KeyRow, Label } from '../../api/api';
import { LABEL_FIELDS, labelText } from '../../state/labels';
import { underText } from '../../state/key_rows';
import { BladePicture, useBlade } from '../../components/blade_picture';

const LISTED = 24;

function Blade({ keyway, node }: { keyway: string; node: KeyNode }) {
  const svg = useBlade(keyway, node.cuts);
  const name = `Blade of ${node.id}, bitting ${node.bitting}, to scale`;
  if (!svg) return <div class="blade-box muted">Drawing the blade…</div>;
  if (svg.error) return <div class="blade-box bad-text" role="alert">The blade could not be drawn. {svg.error}</div>;
  if (!svg.svg) return <div class="blade-box muted">This key has fewer cuts than the keyway: no blade to draw.</div>;
  return <BladePicture id="blade" class="blade-box" svg={svg.svg} label={name} />;
}

/** Where a key's own locks stand in the held design's list of locks: its room cylinder (a change
 *  key of the lowest level; change keys come last in the node list, one per room cylinder) and
 *  the entry door of its group (its level-2 ancestor's); null for none. */
export function ownLocks(summary: DesignSummary, row: KeyRow): { room: number | null; door: number | null } {
  const firstChange = summary.keys - summary.cylinders;
  const room = row.index >= firstChange && row.level === summary.levels ? summary.doors + row.index - firstChange : null;
  const k = row.level >= 2 ? row.path[0] - 1 : -1;
  return { room, door: k >= 0 && k < summary.doors ? k : null };
}

const plural = (n: number, word: string) => `${n.toLocaleString('en')} ${word}${n === 1 ? '' : 's'}`;

/** `lockLabel(i)`: the label of lock i of the held design, undefined while it is being read. */
function Opens({ summary, row, lockLabel }: { summary: DesignSummary; row: KeyRow; lockLabel: (i: number) => string | undefined }) {
  if (row.level === 1) {
    return (
      <p>Every lock of the system: {plural(summary.cylinders, 'room cylinder')}
        {summary.doors > 0 ? ` and ${plural(summary.doors, 'entry door')}` : ''}.</p>
    );
  }
  const { room, door } = ownLocks(summary, row);
  const label = (i: number) => lockLabel(i) ?? '…';
  const rooms = room !== null ? [label(room)] : row.opens.slice(0, LISTED);
  const more = room !== null ? 0 : row.opens_count - rooms.length;
  const reading = [room, door].some((i) => i !== null && lockLabel(i) === undefined);
  return (
    <ul class="opens-list" aria-busy={reading ? 'true' : 'false'}>
      {rooms.map((l) => <li key={l} class="mono">{l}</li>)}
      {more > 0 && <li class="muted">and {more.toLocaleString('en')} more</li>}
      {door !== null && <li class="mono door">{label(door)}</li>}
      {rooms.length === 0 && door === null && <li class="muted">No lock: this key has no change keys beneath it.</li>}
    </ul>
  );
}

/** Under which key it stands and what its label says, each only when there is something to say. */
function Facts({ node, label }: { node: KeyNode; label: Label }) {
  const facts: Array<[string, string]> = [];
  if (node.parent) facts.push(['Under', underText(node)]);
  for (const { field, title } of LABEL_FIELDS) {
    const text = labelText(label, field);
    if (text.trim()) facts.push([field === 'qty' ? 'Order quantity' : title, text]);
  }
  if (facts.length === 0) return null;
  return (
    <dl class="key-labels">
      {facts.map(([term, text]) => <div key={term}><dt>{term}</dt><dd>{text}</dd></div>)}
    </dl>
  );
}

interface Props {
  summary: DesignSummary; row: KeyRow; label: Label; keyway: string;
  lockLabel: (i: number) => string | undefined;
}

export function KeyDetails({ summary, row, label, keyway, lockLabel }: Props) {
  return (
    <section class="card key-details" aria-label={`Key ${row.id}`}>
      {/* Focusable: a long label scrolls within it. */}
      <div class="key-facts" tabIndex={0}>
        <h2><span class="mono">{row.id}</span>{row.code && <span class="mono muted"> · {row.code}</span>}</h2>
        <p class="mono bitting">{row.bitting}</p>
        {row.macs !== 'ok' && <p class="bad-text">{row.macs}: this key breaks the maximum adjacent cut rule and cannot be cut.</p>}
        <Facts node={row} label={label} />
        <h3>Opens</h3>
        <Opens summary={summary} row={row} lockLabel={lockLabel} />
      </div>
      <Blade keyway={keyway} node={row} />
    </section>
  );
}
