// Printing the lock chart: the keys and locks of the chart as shown (after the filter) are read
// from the held design, exactly those printed, and drawn once as a plain table in a print-only
// layer beside the page; then the window is asked to print. On screen the layer is hidden; in
// print only the layer shows. A chart larger than a sheet can carry is refused with what to do
// instead.
import { render } from 'preact';
import { api, isCancelled, isError, isStaleHandle, type Answer, type KeyRow, type LockRow, type Project, type RowWindow } from '../../api/api';
import { askAgain } from '../../state/held_design';
import { textOf } from '../../state/system';
import { chartKeys, chartLocks, opens } from './chart_model';

export const PRINT_MAX_ROWS = 400;
export const PRINT_MAX_COLUMNS = 60;

function PrintTable({ keys, locks, name }: { keys: KeyRow[]; locks: LockRow[]; name: string }) {
  return (
    <div class="chart-print">
      <h1>{name} — lock chart</h1>
      <p>{keys.length} keys × {locks.length} locks. ● the key opens the lock; entry doors first, then the room cylinders.</p>
      <table>
        <thead>
          <tr><th>Key</th><th>Code</th>{locks.map((l, i) => <th key={i} class={l.door ? 'door' : ''}><span>{l.lock.label}</span></th>)}</tr>
        </thead>
        <tbody>
          {keys.map((key) => (
            <tr key={key.index} class={key.kind === 'Change' ? '' : 'master'}>
              <th>{key.id}</th><td>{key.code}</td>
              {locks.map((l, i) => <td key={i}>{opens(key, l) ? '●' : ''}</td>)}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

/** The rows of one window, or why they could not be read (in words). */
function rowsOf<R>(answer: Answer<RowWindow<R>>, handle: string): RowWindow<R> | string {
  if (isStaleHandle(answer)) {
    askAgain(handle);
    return 'The keys changed while the chart was being read for printing: print again once it is drawn.';
  }
  if (isError(answer)) return `The lock chart could not be read for printing. ${answer.error}`;
  if (isCancelled(answer)) return 'Printing was cancelled.';
  return answer;
}

/** Reads the chart of the design `handle` under `filter` and prints it; gives why not (in words)
 *  when it cannot be read or is too large for paper. */
export async function printChart(handle: string, filter: string, p: Project | null): Promise<string | null> {
  // One window of each, as large as a sheet carries; its `matches` tells a chart too large for it.
  const keys = rowsOf(await api.designKeys(handle, { ...chartKeys(filter), first: 0, count: PRINT_MAX_ROWS }), handle);
  if (typeof keys === 'string') return keys;
  const locks = rowsOf(await api.designLocks(handle, { ...chartLocks(filter), first: 0, count: PRINT_MAX_COLUMNS }), handle);
  if (typeof locks === 'string') return locks;
  if (keys.matches > PRINT_MAX_ROWS || locks.matches > PRINT_MAX_COLUMNS) {
    return `The lock chart is too large to print (${keys.matches.toLocaleString('en')} keys × ${locks.matches.toLocaleString('en')} locks). ` +
      `Filter it to at most ${PRINT_MAX_ROWS} keys and ${PRINT_MAX_COLUMNS} locks, for example to one master's code.`;
  }
  let layer = document.getElementById('print-root');
  if (!layer) {
    layer = document.createElement('div');
    layer.id = 'print-root';
    document.body.appendChild(layer);
  }
  const name = (p ? textOf(p.name).trim() : '') || 'Key system';
  render(<PrintTable keys={keys.rows} locks={locks.rows} name={name} />, layer);
  document.documentElement.classList.add('print-chart');
  window.print();
  return null;
}
