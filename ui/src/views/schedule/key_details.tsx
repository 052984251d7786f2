// The selected key: its label written out in full (the table's cells cut long texts), its blade
// drawn to scale by the back end, and the locks it opens.
import type { DesignResult, KeyNode, Label } from '../../api/api';
import { LABEL_FIELDS, labelText } from '../../state/labels';
import { doorOf, roomOf, underText } from '../../state/key_rows';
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

function Opens({ design, index }: { design: DesignResult; index: number }) {
  const node = design.nodes[index];
  const room = roomOf(design, index);
  const door = doorOf(design, node);
  if (node.level === 1) {
    return (
      <p>Every lock of the system: {design.pinning.length.toLocaleString('en')} room cylinder{design.pinning.length === 1 ? '' : 's'}
        {design.doors.length > 0 ? ` and ${design.doors.length} entry door${design.doors.length === 1 ? '' : 's'}` : ''}.</p>
    );
  }
  const rooms = room !== null ? [design.pinning[room].label] : node.opens;
  return (
    <ul class="opens-list">
      {rooms.slice(0, LISTED).map((l) => <li key={l} class="mono">{l}</li>)}
      {rooms.length > LISTED && <li class="muted">and {(rooms.length - LISTED).toLocaleString('en')} more</li>}
      {door !== null && <li class="mono door">{design.doors[door].label}</li>}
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

interface Props { design: DesignResult; index: number; label: Label; keyway: string }

export function KeyDetails({ design, index, label, keyway }: Props) {
  const node = design.nodes[index];
  if (!node) return null;
  return (
    <section class="card key-details" aria-label={`Key ${node.id}`}>
      {/* Focusable: a long label scrolls within it. */}
      <div class="key-facts" tabIndex={0}>
        <h2><span class="mono">{node.id}</span>{node.code && <span class="mono muted"> · {node.code}</span>}</h2>
        <p class="mono bitting">{node.bitting}</p>
        {node.macs !== 'ok' && <p class="bad-text">{node.macs}: this key breaks the maximum adjacent cut rule and cannot be cut.</p>}
        <Facts node={node} label={label} />
        <h3>Opens</h3>
        <Opens design={design} index={index} />
      </div>
      <Blade keyway={keyway} node={node} />
    </section>
  );
}
