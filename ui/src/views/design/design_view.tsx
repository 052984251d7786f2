// The design form beside what it makes: every field is one named, undoable edit, and every edit
// designs the system anew in the back end (state/held_design.ts), whose summary this view shows.
import { useStore } from '../../components/use_store';
import { heldDesignStore } from '../../state/held_design';
import { projectStore } from '../../state/project';
import { appStore, keywayDefaults } from '../../state/app';
import {
  CUSTOM, codingOn, fitToPins, keywayNumbers, levelsOf, setCoding, textOf, withSystem,
} from '../../state/system';
import type { DesignSummary, KeywayDefaults, KeywayTable, Project } from '../../api/api';
import { setLocked } from '../../actions/project';
import { showView } from '../../actions/navigation';
import { maxWafersOf, tallStackWarning } from '../../state/wafers';
import { ChamberTable } from './chambers';
import { MaxWafersField } from './wafers_field';
import { Hierarchy } from './hierarchy';
import { CodeSamples } from './code_samples';
import { planForMe } from './plan';
import { change, valueOf } from './edit';
import { InterchangeBadge } from '../../components/interchange_badge';
import './design.css';

function whole(text: string): number | null {
  const n = Math.trunc(Number(text));
  return text.trim() !== '' && Number.isFinite(n) ? n : null;
}

function ProjectCard({ project }: { project: Project }) {
  return (
    <section class="card">
      <h2>Project</h2>
      <div class="fields">
        <label class="field wide"><span>Name</span>
          <input type="text" id="design-name" value={textOf(project.name)}
            onInput={(e) => change('Rename the project', (p) => ({ ...p, name: valueOf(e) }))} />
        </label>
        <label class="field"><span>Prepared by</span>
          <input type="text" value={textOf(project.prepared_by)}
            onInput={(e) => change('Change "Prepared by"', (p) => ({ ...p, prepared_by: valueOf(e) }))} />
        </label>
      </div>
      <label class="field notes-field"><span>Notes</span>
        <textarea rows={3} value={textOf(project.notes)}
          onInput={(e) => change('Change the notes', (p) => ({ ...p, notes: (e.currentTarget as HTMLTextAreaElement).value }))} />
      </label>
    </section>
  );
}

function KeywayCard({ project, keyways, defaults }: { project: Project; keyways: KeywayTable | null; defaults: KeywayDefaults }) {
  const system = project.system;
  const ids = keyways ? Object.keys(keyways) : [];
  const id = system.keyway ?? defaults.default;
  const n = keywayNumbers(system, keyways, defaults);
  const entry = keyways ? keyways[id] : undefined;
  const pickKeyway = (next: string) => change('Change the keyway', (p) => {
    let s = { ...p.system, keyway: next };
    if (next === CUSTOM || (keyways && !keyways[next])) {
      s = { ...s, keyway_name: s.keyway_name || defaults.custom.name, pins: n.pins, dmin: n.dmin, dmax: n.dmax, macs: n.macs };
    }
    return withSystem(p, fitToPins(s, keywayNumbers(s, keyways, defaults)));
  });
  const setNumber = (member: 'pins' | 'dmin' | 'dmax' | 'macs', text: string) => {
    const v = whole(text);
    if (v === null) return;
    change(`Custom keyway: ${member}`, (p) => {
      const s = { ...p.system, [member]: v };
      const numbers = keywayNumbers(s, keyways, defaults);
      return withSystem(p, member === 'pins' && v >= 1 && v <= 12 ? fitToPins(s, numbers) : s);
    });
  };
  return (
    <section class="card">
      <h2>Keyway and levels</h2>
      <div class="fields">
        <label class="field wide"><span>Keyway</span>
          <select id="design-keyway" value={n.custom ? CUSTOM : id} onChange={(e) => pickKeyway(valueOf(e))}>
            {ids.map((k) => {
              const rec = keyways![k];
              const label = textOf(rec.label) || textOf(rec.name) || k;
              return <option key={k} value={k}>{rec.verified === false ? `${label} (unverified)` : label}</option>;
            })}
            <option value={CUSTOM}>Custom keyway…</option>
          </select>
        </label>
        <label class="field"><span>Levels</span>
          <input type="number" id="design-levels" min={1} max={100} value={String(levelsOf(system))}
            onInput={(e) => { const v = whole(valueOf(e)); if (v !== null && v >= 1 && v <= 100) change('Change the levels', (p) => withSystem(p, { ...p.system, levels: v })); }} />
        </label>
      </div>
      {entry && (
        <p class="keyway-facts muted">
          {entry.pins} chambers, depths {entry.dmin} to {entry.dmax}, MACS {entry.macs}
          {textOf(entry.blank) && <>, blank {textOf(entry.blank)}</>}
          {entry.verified === false && <span class="badge warn">unverified: check it against your depth chart</span>}
        </p>
      )}
      {n.custom && (
        <div class="fields custom-keyway">
          <label class="field wide"><span>Custom keyway name</span>
            <input type="text" value={textOf(system.keyway_name)}
              onInput={(e) => change('Custom keyway: name', (p) => withSystem(p, { ...p.system, keyway_name: valueOf(e) }))} />
          </label>
          <label class="field"><span>Chambers</span>
            <input type="number" min={1} max={12} value={String(n.pins)} onInput={(e) => setNumber('pins', valueOf(e))} /></label>
          <label class="field"><span>Shallowest depth</span>
            <input type="number" value={String(n.dmin)} onInput={(e) => setNumber('dmin', valueOf(e))} /></label>
          <label class="field"><span>Deepest depth</span>
            <input type="number" value={String(n.dmax)} onInput={(e) => setNumber('dmax', valueOf(e))} /></label>
          <label class="field"><span>MACS</span>
            <input type="number" min={1} value={String(n.macs)} onInput={(e) => setNumber('macs', valueOf(e))} /></label>
        </div>
      )}
    </section>
  );
}

function CodingCard({ project, summary }: { project: Project; summary: DesignSummary | null }) {
  const coding = project.system.coding ?? {};
  const on = codingOn(project.system.coding);
  return (
    <section class="card">
      <h2>Stamp codes</h2>
      <label class="check"><input type="checkbox" id="coding-on" checked={on}
        onChange={(e) => change(on ? 'Stamp codes off' : 'Stamp codes on', (p) => setCoding(p, { enabled: (e.currentTarget as HTMLInputElement).checked }))} />
        Stamp a code on every key</label>
      <div class="fields coding">
        <label class="field"><span>Building</span>
          <input type="text" value={textOf(coding.building)} disabled={!on}
            onInput={(e) => change('Change the building code', (p) => setCoding(p, { building: valueOf(e) }))} /></label>
        <label class="field"><span>Separator</span>
          <input type="text" value={textOf(coding.sep)} disabled={!on} maxLength={3}
            onInput={(e) => change('Change the separator', (p) => setCoding(p, { sep: valueOf(e) }))} /></label>
        <label class="field"><span>TMK code</span>
          <input type="text" value={textOf(coding.tmk_code)} disabled={!on}
            onInput={(e) => change('Change the TMK code', (p) => setCoding(p, { tmk_code: valueOf(e) }))} /></label>
      </div>
      {on && summary && <CodeSamples summary={summary} />}
    </section>
  );
}

function Summary({ summary, building }: { summary: DesignSummary; building: boolean }) {
  const levels = summary.levels;
  const rows: Array<[string, string]> = [];
  for (let l = 1; l <= levels; l += 1) {
    const c = summary.counts[String(l)] ?? 0;
    const what = l === 1 ? 'Top master' : l === levels ? 'Change keys' : `Masters, level ${l}`;
    rows.push([what, String(c)]);
  }
  rows.push(['Cylinders', String(summary.cylinders)]);
  rows.push(['Entry doors', String(summary.doors)]);
  rows.push(['Master wafers', String(summary.kit.master_total)]);
  return (
    <dl class="facts" id="design-summary" aria-busy={building}>
      {rows.map(([k, v]) => <div key={k}><dt>{k}</dt><dd class="num">{v}</dd></div>)}
    </dl>
  );
}

/** The design's warnings, then the stacks taller than the project allows. */
function Warnings({ summary, project }: { summary: DesignSummary; project: Project }) {
  const tall = tallStackWarning(summary.wafers, maxWafersOf(project));
  if (summary.warnings.length === 0 && !tall) return null;
  return (
    <ul class="warnings" aria-label="Warnings">
      {summary.warnings.map((w, i) => <li key={i}>{w}</li>)}
      {tall && <li id="tall-stacks">{tall}</li>}
    </ul>
  );
}

export function DesignView() {
  const { project } = useStore(projectStore);
  const held = useStore(heldDesignStore);
  const { summary, error, building } = held;
  const { keyways, step } = useStore(appStore);
  if (!project) return null;
  const defaults = keywayDefaults();
  const locked = !!project.locked;
  return (
    <div class="design">
      {locked && (
        <div class="locked-banner" role="note">
          <span>Locked on {textOf(project.locked_at)}: keys are cut to this system, so it is read-only.</span>
          <button type="button" onClick={() => { void setLocked(false); }}>Unlock…</button>
        </div>
      )}
      <div class="design-grid">
        <fieldset class="design-form" disabled={locked}>
          <legend class="sr-only">The system of {textOf(project.name) || 'this project'}</legend>
          <ProjectCard project={project} />
          <KeywayCard project={project} keyways={keyways} defaults={defaults} />
          <section class="card">
            <div class="card-head">
              <h2>Chambers</h2>
              <span class="spacer" />
              <button type="button" id="plan-for-me" onClick={() => { void planForMe(summary?.counts ?? null); }}>Plan it for me…</button>
            </div>
            <ChamberTable project={project} setup={summary?.setup ?? null} numbers={keywayNumbers(project.system, keyways, defaults)} step={step} />
            <MaxWafersField project={project} />
            {summary && <Warnings summary={summary} project={project} />}
          </section>
          <CodingCard project={project} summary={summary} />
        </fieldset>
        <aside class="design-side" aria-label="What the system makes">
          <section class="card">
            <div class="card-head">
              <h2>System</h2>
              <span class="spacer" />
              {building && <span class="muted small" aria-live="polite">updating…</span>}
            </div>
            {error && <p class="bad-text" role="alert" id="design-error">This system cannot be worked out. {error}</p>}
            {summary && <Summary summary={summary} building={building} />}
            <InterchangeBadge onSeeAudit={() => showView('audit')} />
          </section>
          {summary && (
            <section class="card">
              <h2>Keys</h2>
              <Hierarchy key={`${summary.keys}:${summary.tmk_bitting}`} summary={summary} />
            </section>
          )}
        </aside>
      </div>
    </div>
  );
}
