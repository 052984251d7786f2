// One cylinder as the print sheet shows it: what it is, its bitting, the pin stack per chamber
// (bottom pins at the foot, master wafers above, smallest shear line first) and who opens it. A
// chamber holding more master wafers than the project allows is marked down its column, and its
// head says so in words.
import type { Cylinder } from '../../api/api';
import { stackRows } from './stack';

export function CylinderBlock({ cyl, door, most }: { cyl: Cylinder; door?: string; most: number }) {
  const isDoor = cyl.kind === 'door';
  const rows = stackRows(cyl);
  const tall = cyl.chambers.map((c) => c.wafers.length > most);
  return (
    <article class={isDoor ? 'cyl door' : 'cyl'} aria-label={`${isDoor ? 'Entry door' : 'Cylinder'} ${cyl.label}`} data-label={cyl.label}>
      <div class="kind">{isDoor ? `Entry door · takes all ${cyl.takes} room keys` : 'Room cylinder · one room key only'}</div>
      <h3 class="mono">{cyl.label}</h3>
      <div class="bit mono">{cyl.sub}{door ? <span class="door-name"> · {door}</span> : null}</div>
      <table class="stack">
        <thead><tr><th scope="col"><span class="sr-only">Pin</span></th>{cyl.chambers.map((c, i) => (tall[i]
          ? <th scope="col" key={i} class="tall" title={tallWords(c.wafers.length, most)}>!C{i + 1}<span class="sr-only">, {tallWords(c.wafers.length, most)}</span></th>
          : <th scope="col" key={i}>C{i + 1}</th>))}</tr></thead>
        <tbody>
          {rows.map((r) => (
            <tr key={r.name} class={r.bottom ? 'bot' : ''}>
              <th scope="row" class="name">{r.name}</th>
              {r.cells.map((v, i) => <td key={i} class={cellClass(!r.bottom && v !== '', tall[i])}>{v}</td>)}
            </tr>
          ))}
        </tbody>
      </table>
      <div class="foot">opens: {cyl.opens}<br />keys/lock: {cyl.phantom}</div>
    </article>
  );
}

function tallWords(wafers: number, most: number): string {
  return `${wafers} master wafers, more than the ${most} a chamber may hold`;
}

function cellClass(master: boolean, tall: boolean): string {
  return [master ? 'mas' : '', tall ? 'tall' : ''].filter(Boolean).join(' ');
}

/** Height in pixels of a block of `rows` pin rows (the list lays blocks out by it). */
export function blockHeight(rows: number): number { return 112 + (rows + 1) * 23; }
