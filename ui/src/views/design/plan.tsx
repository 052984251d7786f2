// "Plan it for me": how many keys are wanted at each level → the planner's chamber plan → a
// preview with its counts and notes → apply (one undoable step) or discard.
import { useState } from 'preact/hooks';
import { api, isCancelled, isError, type PlanResult, type Project } from '../../api/api';
import { showDialog } from '../../components/dialogs';
import { levelsOf, withSystem } from '../../state/system';
import { current } from '../../state/project';
import { change } from './edit';

/** Keys per parent at each level of a plan: the product of its chambers' depth counts. */
export function planCounts(plan: PlanResult, levels: number): number[] {
  const per: number[] = [];
  for (let l = 2; l <= levels; l += 1) {
    const used = plan.chambers.filter((c) => c.role === l);
    per.push(used.length ? used.reduce((n, c) => n * c.opts.length, 1) : 0);
  }
  return per;
}

function PlanForm({ project, initial, close }: { project: Project; initial: Record<string, number>; close: (v: boolean) => void }) {
  const levels = levelsOf(project.system);
  const [wanted, setWanted] = useState<Record<string, number>>(initial);
  const [plan, setPlan] = useState<PlanResult | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [working, setWorking] = useState(false);

  const ask = async () => {
    setWorking(true);
    setError(null);
    const result = await api.autoPlan(project.system, wanted);
    setWorking(false);
    if (isError(result)) { setError(result.error); setPlan(null); return; }
    if (isCancelled(result)) return;
    setPlan(result);
  };
  const apply = () => {
    if (!plan) return;
    change('Plan the system', (p) => withSystem(p, { ...p.system, chambers: plan.chambers.map((c) => ({ role: c.role, opts: c.opts.slice() })) }));
    close(true);
  };
  const levelList = Array.from({ length: Math.max(0, levels - 1) }, (_, i) => i + 2);
  const per = plan ? planCounts(plan, levels) : [];
  let running = 1;
  return (
    <div class="plan">
      {levels < 2
        ? <p>A system of one level is the top master alone: raise Levels to plan keys.</p>
        : (
          <>
            <p class="muted">How many keys do you want under each key of the level above? The planner picks the chambers
              and depths, avoiding keys that break MACS.</p>
            <div class="fields plan-wanted">
              {levelList.map((l) => (
                <label class="field" key={l}>
                  <span>{l === levels ? `Change keys per ${l === 2 ? 'system' : 'master'} (level ${l})` : `Masters at level ${l}${l === 2 ? '' : ' per master'}`}</span>
                  <input type="number" min={1} max={1000000} value={wanted[String(l)] ?? 1} data-level={l}
                    onInput={(e) => setWanted({ ...wanted, [String(l)]: Math.max(0, Math.trunc(Number((e.currentTarget as HTMLInputElement).value)) || 0) })} />
                </label>
              ))}
            </div>
          </>
        )}
      {error && <p class="bad-text" role="alert">Planning failed. {error}</p>}
      {plan && (
        <div class="plan-preview" aria-live="polite">
          <h3>Proposed plan</h3>
          <table class="grid" aria-label="Proposed chambers">
            <thead><tr><th scope="col">Chamber</th><th scope="col">Role</th><th scope="col">Depths</th><th scope="col" class="align-right">Legal depths</th></tr></thead>
            <tbody>
              {plan.chambers.map((c, i) => (
                <tr key={i}>
                  <th scope="row">{i + 1}</th>
                  <td>{c.role > 1 ? `Level ${c.role}` : 'Constant'}</td>
                  <td class="mono">{c.opts.join(', ')}</td>
                  <td class="align-right num">{plan.caps[i]}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <ul class="plan-counts">
            {levelList.map((l, i) => {
              running *= per[i];
              return <li key={l}>Level {l}: {per[i]} per key above, {running} in all</li>;
            })}
          </ul>
          {plan.notes.length > 0 && <ul class="notes">{plan.notes.map((n, i) => <li key={i}>{n}</li>)}</ul>}
        </div>
      )}
      <div class="dialog-actions">
        <button type="button" onClick={() => close(false)}>{plan ? 'Discard' : 'Cancel'}</button>
        <button type="button" class={plan ? '' : 'primary'} disabled={working || levels < 2} onClick={() => { void ask(); }}>
          {plan ? 'Plan again' : 'Plan'}
        </button>
        {plan && <button type="button" class="primary" onClick={apply}>Apply the plan</button>}
      </div>
    </div>
  );
}

export async function planForMe(counts: Record<string, number> | null): Promise<void> {
  const project = current();
  if (!project) return;
  const levels = levelsOf(project.system);
  const initial: Record<string, number> = {};
  for (let l = 2; l <= levels; l += 1) {
    const above = counts?.[String(l - 1)] ?? 0;
    const here = counts?.[String(l)] ?? 0;
    initial[String(l)] = above > 0 && here > 0 ? Math.round(here / above) : l === levels ? 4 : 8;
  }
  await showDialog<boolean>({
    title: 'Plan it for me',
    wide: true,
    body: (close) => <PlanForm project={project} initial={initial} close={close} />,
    choices: [],
    cancel: false,
  });
}
