// The row of one key of the held design by its index, for the Schedule's selected key.
import { useEffect, useState } from 'preact/hooks';
import { api, isError, isStaleHandle, type DesignSummary, type KeyRow } from '../../api/api';
import { askAgain } from '../../state/held_design';

interface Got { handle: string; row: KeyRow }

/** The row of key number `index` of the design `summary` holds: one remembered for this design
 *  (the row clicked), the top master's from the summary, one `held` finds among the rows in
 *  sight, or else asked for (in the system's order, row i is key i). Null while it is asked. */
export function useKeyRow(summary: DesignSummary | null, index: number, held: (index: number) => KeyRow | undefined):
  [KeyRow | null, (row: KeyRow) => void] {
  const [got, setGot] = useState<Got | null>(null);
  const handle = summary ? summary.handle : null;
  let row: KeyRow | null = null;
  if (summary && handle) {
    if (got && got.handle === handle && got.row.index === index) row = got.row;
    else if (summary.top[0] && summary.top[0].index === index) row = summary.top[0];
    else row = held(index) ?? null;
  }
  const missing = handle !== null && row === null;
  useEffect(() => {
    if (!missing || handle === null) return undefined;
    let live = true;
    void api.designKeys(handle, { first: index, count: 1 }).then((answer) => {
      if (!live) return;
      if (isStaleHandle(answer)) askAgain(handle);
      else if (!isError(answer) && !('cancelled' in answer) && answer.rows[0]?.index === index) {
        setGot({ handle: answer.handle, row: answer.rows[0] });
      }
    });
    return () => { live = false; };
  }, [handle, index, missing]);
  const remember = (r: KeyRow) => { if (handle) setGot({ handle, row: r }); };
  return [row, remember];
}
