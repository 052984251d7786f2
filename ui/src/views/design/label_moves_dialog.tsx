// Before a change of the system that moves labels: which labelled keys get a new id or stamp, and
// which leave the system, with Apply or Cancel (Escape cancels).
import { showDialog } from '../../components/dialogs';
import type { KeyFace, LabelMove } from '../../state/label_moves';
import { textOf } from '../../state/system';

/** Rows shown at most; a change of the building code can restamp every key of a large system. */
const SHOWN = 200;

function faceText(k: KeyFace): string { return [k.id, k.code, k.bitting].filter(Boolean).join(' · '); }

function keys(n: number): string { return `${n} labelled key${n === 1 ? '' : 's'}`; }

/** "“Change the levels” gives 2 labelled keys a new id or stamp and takes 1 out of the system." */
function summary(change: string, moved: number, dropped: number): string {
  const parts = [
    moved > 0 ? `gives ${keys(moved)} a new id or stamp` : '',
    dropped > 0 ? `takes ${moved > 0 ? dropped : keys(dropped)} out of the system` : '',
  ].filter(Boolean);
  return `“${change}” ${parts.join(' and ')}.`;
}

function MoveItem({ move }: { move: LabelMove }) {
  const says = [textOf(move.label.door), textOf(move.label.issued_to)].filter(Boolean).join(', ');
  return (
    <li>
      <span class="mono">{faceText(move.from)}</span>
      {move.to
        ? <> → <span class="mono">{faceText(move.to)}</span></>
        : <> no longer in the system: its label is dropped</>}
      {says && <span class="muted"> ({says})</span>}
    </li>
  );
}

/** Asks whether to make a change that moves (or drops) these labels; true for Apply. `problem`
 *  is why the new system cannot be worked out, when it cannot. */
export function askLabelMoves(change: string, moves: LabelMove[], problem: string | null): Promise<boolean> {
  const moved = moves.filter((m) => m.to).length;
  const dropped = moves.length - moved;
  return showDialog<boolean>({
    title: 'Labels follow their keys',
    wide: true,
    cancel: false,
    choices: [{ label: 'Cancel', value: false }, { label: 'Apply', value: true, primary: true }],
    body: (
      <div class="label-moves">
        <p>{summary(change, moved, dropped)} Each label stays with the key of the same bitting
          {dropped > 0 ? '; the label of a key that leaves the system is dropped.' : '.'}</p>
        {problem && <p class="bad-text">The changed system cannot be worked out, so it has no keys. {problem}</p>}
        <ul id="label-moves" aria-label="Labelled keys that change" tabIndex={0}>
          {moves.slice(0, SHOWN).map((m, i) => <MoveItem key={i} move={m} />)}
        </ul>
        {moves.length > SHOWN && <p class="muted">… and {moves.length - SHOWN} more.</p>}
      </div>
    ),
  });
}
