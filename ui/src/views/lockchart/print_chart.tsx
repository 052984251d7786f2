// Printing the lock chart: the chart as shown (after the filter) is drawn once as a plain table in
// a print-only layer beside the page, and the window is asked to print. On screen the layer is
// hidden; in print only the layer shows. A chart larger than a sheet can carry is refused with
// what to do instead.
import { render } from 'preact';
import type { DesignResult, Project } from '../../api/api';
import { lockCylinder } from '../../state/key_rows';
import { textOf } from '../../state/system';
import { columnCount, columnLock, opens, type ChartModel } from './chart_model';

export const PRINT_MAX_ROWS = 400;
export const PRINT_MAX_COLUMNS = 60;

function PrintTable({ d, m, name }: { d: DesignResult; m: ChartModel; name: string }) {
  const cols = Array.from({ length: columnCount(m) }, (_, c) => columnLock(m, c));
  return (
    <div class="chart-print">
      <h1>{name} — lock chart</h1>
      <p>{m.rows.length} keys × {cols.length} locks. ● the key opens the lock; entry doors first, then the room cylinders.</p>
      <table>
        <thead>
          <tr><th>Key</th><th>Code</th>{cols.map((l, i) => <th key={i} class={l.door ? 'door' : ''}><span>{lockCylinder(d, l).label}</span></th>)}</tr>
        </thead>
        <tbody>
          {Array.from(m.rows, (key) => {
            const node = d.nodes[key];
            return (
              <tr key={key} class={node.kind === 'Change' ? '' : 'master'}>
                <th>{node.id}</th><td>{node.code}</td>
                {cols.map((l, i) => <td key={i}>{opens(d, key, l) ? '●' : ''}</td>)}
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

/** Prints the chart; gives why not (in words) when it is too large for paper. */
export function printChart(d: DesignResult, m: ChartModel, p: Project | null): string | null {
  const cols = columnCount(m);
  if (m.rows.length > PRINT_MAX_ROWS || cols > PRINT_MAX_COLUMNS) {
    return `The lock chart is too large to print (${m.rows.length.toLocaleString('en')} keys × ${cols.toLocaleString('en')} locks). ` +
      `Filter it to at most ${PRINT_MAX_ROWS} keys and ${PRINT_MAX_COLUMNS} locks, for example to one master's code.`;
  }
  let layer = document.getElementById('print-root');
  if (!layer) {
    layer = document.createElement('div');
    layer.id = 'print-root';
    document.body.appendChild(layer);
  }
  const name = (p ? textOf(p.name).trim() : '') || 'Key system';
  render(<PrintTable d={d} m={m} name={name} />, layer);
  document.documentElement.classList.add('print-chart');
  window.print();
  return null;
}
