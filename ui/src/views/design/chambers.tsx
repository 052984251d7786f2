// The chamber table: per chamber its top master cut, its role (constant or a level) and its option
// depths as toggles, with the setup check of the chamber beside it. A toggle is marked by the rules
// its depth breaks with the chamber as it stands (its cut and the depths taken), so it says what
// the setup check would say with that depth taken.
import type { Project, SetupRow } from '../../api/api';
import {
  depthFaults, levelsOf, optsOf, roleOf, setChamber, setTmkCut, toggleOption, whole, type KeywayNumbers,
} from '../../state/system';
import { change, valueOf } from './edit';

function range(from: number, to: number): number[] {
  const out: number[] = [];
  for (let d = from; d <= to && out.length < 100; d += 1) out.push(d);
  return out;
}

function OptionToggles({ project, index, n, step }: { project: Project; index: number; n: KeywayNumbers; step: number }) {
  const chosen = optsOf(project.system.chambers[index]);
  const depths = range(n.dmin, n.dmax);
  for (const c of chosen) if (!depths.includes(c)) depths.push(c);
  const context = { tmkCut: whole(project.system.tmk[index], n.dmin), taken: chosen, dmin: n.dmin, dmax: n.dmax, step };
  return (
    <div class="toggles" role="group" aria-label={`Depths of chamber ${index + 1}`}>
      {depths.map((d) => {
        const at = chosen.indexOf(d);
        const faults = depthFaults(d, context);
        const fault = faults.length > 0 ? faults.join(', and ') : null;
        const cls = ['toggle', at >= 0 ? 'on' : '', fault ? 'illegal' : 'legal'].join(' ');
        return (
          <button type="button" key={d} class={cls} aria-pressed={at >= 0}
            aria-label={`Depth ${d}${fault ? `, not legal here: ${fault}` : ''}${at >= 0 ? `, taken ${ordinal(at + 1)}` : ''}`}
            title={fault ? `Depth ${d} is ${fault}` : `Depth ${d}`}
            onClick={() => change(`Chamber ${index + 1}: ${at >= 0 ? 'drop' : 'add'} depth ${d}`, (p) => toggleOption(p, index, d))}>
            {d}{at >= 0 && chosen.length > 1 && <sup>{at + 1}</sup>}
          </button>
        );
      })}
    </div>
  );
}

function ordinal(n: number): string { return n === 1 ? 'first' : n === 2 ? 'second' : n === 3 ? 'third' : `number ${n}`; }

/** `setup` is the setup check of the system designed last, one row per chamber (null while none is). */
export function ChamberTable({ project, setup, numbers: n, step }: {
  project: Project; setup: SetupRow[] | null; numbers: KeywayNumbers; step: number;
}) {
  const system = project.system;
  const levels = levelsOf(system);
  const pins = Math.max(0, Math.min(12, n.pins));
  const cuts = range(n.dmin, n.dmax);
  return (
    <table class="grid chambers" aria-label="Chambers">
      <thead>
        <tr><th scope="col">Chamber</th><th scope="col">TMK cut</th><th scope="col">Role</th>
          <th scope="col" title="The depths the chamber takes at its level, in the order the keys take them">Depths</th><th scope="col">Check</th></tr>
      </thead>
      <tbody>
        {Array.from({ length: pins }, (_, i) => {
          const setting = system.chambers[i];
          const role = roleOf(setting);
          const row = setup?.[i];
          const roles = range(2, Math.max(levels, role));
          const cut = system.tmk[i];
          return (
            <tr key={i} data-chamber={i + 1}>
              <th scope="row">{i + 1}</th>
              <td>
                <select aria-label={`Top master cut of chamber ${i + 1}`} value={String(cut)}
                  onChange={(e) => change(`Chamber ${i + 1}: top master cut`, (p) => setTmkCut(p, i, Number(valueOf(e))))}>
                  {!cuts.includes(cut) && <option value={String(cut)}>{String(cut)} (out of range)</option>}
                  {cuts.map((d) => <option key={d} value={String(d)}>{d}</option>)}
                </select>
              </td>
              <td>
                <select aria-label={`Role of chamber ${i + 1}`} value={String(role)}
                  onChange={(e) => change(`Chamber ${i + 1}: role`, (p) => setChamber(p, i, { role: Number(valueOf(e)) }))}>
                  <option value="1">Constant</option>
                  {roles.map((r) => <option key={r} value={String(r)}>{`Level ${r}${r > levels ? ' (not used)' : ''}`}</option>)}
                </select>
              </td>
              <td>
                {role === 1
                  ? <span class="muted">same as the top master</span>
                  : <OptionToggles project={project} index={i} n={n} step={step} />}
              </td>
              <td class={row ? (row.ok ? 'setup-check ok-text' : 'setup-check bad-text') : 'setup-check muted'}>{row ? row.msg : '…'}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
