// Decoder: the blade remaining measured at each cut position of a key, in inches or millimetres,
// read back as the nearest depth of the keyway's chart (decode.ts, exact), with the deviation of
// each cut and a flag where a reading lies nearer the middle between two depths than to either
// (more than a quarter of a depth step from the nearest depth). The decoded bitting is drawn and
// looked up among the open system's keys. Decoded keys collect in a list that can be appended to
// the decoder log and added to the open project's order as existing keys (one named edit).
import { useEffect, useMemo, useState } from 'preact/hooks';
import type { ViewDef } from '../../components/view';
import { useStore } from '../../components/use_store';
import { BladePicture, useBlade } from '../../components/blade_picture';
import { appStore, keywayDefaults } from '../../state/app';
import { projectStore, edit } from '../../state/project';
import { heldDesignStore } from '../../state/held_design';
import { findKey } from '../../state/find_key';
import { say } from '../../state/messages';
import { Store } from '../../state/store';
import { keywayNumbers, whole } from '../../state/system';
import {
  api, isCancelled, isError, type KeyRow, type KeywayDefaults, type KeywayRecord, type KeywayTable, type Project,
} from '../../api/api';
import { bittingOf, chartProblem, decodeCut, isDecoded, quarterStep, rootText, type Chart, type CutResult, type Unit } from '../../state/decode';
import { fixed, parseDec, plain } from '../../state/decimal';
import { logText, type DecodedKey } from './log';
import './decoder.css';

/** The chart of the custom keyway's record, as the back end makes it for an id outside the table. */
function customChart(custom: KeywayRecord): Chart {
  return {
    pins: custom.pins, dmin: custom.dmin, dmax: custom.dmax, root0: custom.root0,
    inc: custom.inc, first: custom.first, space: custom.space,
  };
}
type ChartTexts = Record<keyof Chart, string>;
function textsOf(chart: Chart): ChartTexts {
  return Object.fromEntries(Object.entries(chart).map(([k, v]) => [k, String(v)])) as ChartTexts;
}
const CUSTOM_FIELDS: Array<[keyof Chart, string, string]> = [
  ['pins', 'Cuts', ''], ['dmin', 'Shallowest depth', ''], ['dmax', 'Deepest depth', ''],
  ['root0', 'Blade left at the shallowest depth', 'in'], ['inc', 'Depth step', 'in'],
  ['first', 'First cut from the shoulder', 'in'], ['space', 'Cut spacing', 'in'],
];

interface DecoderState {
  /** 'project', 'custom' or 'table:<id>'. */
  choice: string;
  /** The custom keyway's fields as typed; null until one is typed (they show the back end's custom keyway). */
  custom: ChartTexts | null;
  unit: Unit;
  readings: string[];
  tag: string;
  note: string;
  keys: DecodedKey[];
  logPath: string;
}
const store = new Store<DecoderState>({
  choice: 'project',
  custom: null,
  unit: 'in', readings: [], tag: '', note: '', keys: [], logPath: '',
});
let nextUid = 1;

interface Picked { chart: Chart | null; id: string; name: string; problem: string; drawable: boolean; verified: boolean }

function sameAsCustom(c: Chart, custom: Chart): boolean {
  return (Object.keys(custom) as Array<keyof Chart>).every((k) => c[k] === custom[k]);
}

/** The keyway the decoder reads against. A custom keyway can be drawn only when its numbers are the
 *  back end's custom ones, since `blade` draws every id outside the table with those. */
function pick(state: DecoderState, table: KeywayTable | null, project: Project | null, defaults: KeywayDefaults): Picked {
  const custom = customChart(defaults.custom);
  if (state.choice === 'custom') {
    const c = state.custom ?? textsOf(custom);
    const chart: Chart = {
      pins: whole(c.pins, NaN), dmin: whole(c.dmin, NaN), dmax: whole(c.dmax, NaN),
      root0: Number(c.root0.replace(',', '.')), inc: Number(c.inc.replace(',', '.')),
      first: Number(c.first.replace(',', '.')), space: Number(c.space.replace(',', '.')),
    };
    const problem = chartProblem(chart) ?? '';
    return { chart: problem ? null : chart, id: '', name: 'Custom keyway', problem, drawable: sameAsCustom(chart, custom), verified: true };
  }
  let id: string;
  if (state.choice === 'project') {
    if (!project) return { chart: null, id: '', name: '', problem: 'No project is open: pick a keyway from the table.', drawable: false, verified: true };
    id = typeof project.system?.keyway === 'string' ? project.system.keyway : defaults.default;
  } else {
    id = state.choice.slice('table:'.length);
  }
  const entry = table ? table[id] : undefined;
  if (entry) {
    const problem = chartProblem(entry) ?? '';
    return { chart: problem ? null : entry, id, name: entry.name, problem, drawable: true, verified: entry.verified !== false };
  }
  if (state.choice !== 'project' || !project) return { chart: null, id, name: id, problem: `Keyway ${id} is not in the table.`, drawable: false, verified: true };
  const s = project.system;
  const { pins, dmin, dmax } = keywayNumbers(s, table, defaults);
  const chart: Chart = { ...custom, pins, dmin, dmax };
  const problem = chartProblem(chart) ?? '';
  return { chart: problem ? null : chart, id, name: typeof s.keyway_name === 'string' && s.keyway_name ? s.keyway_name : defaults.custom.name,
    problem, drawable: sameAsCustom(chart, custom), verified: true };
}

/** The key of the open system with this bitting, as the back end finds it (null: none). */
function lookUp(handle: string, bitting: string): Promise<KeyRow | null | undefined> {
  return findKey(handle, bitting, (row) => row.bitting === bitting);
}

/** The key of the held design cut to `bitting` (null when none, or no bitting); undefined while it
 *  is looked up. */
function useKeyWith(bitting: string | null): KeyRow | null | undefined {
  const { summary } = useStore(heldDesignStore);
  const handle = summary ? summary.handle : null;
  const [got, setGot] = useState<{ handle: string; bitting: string; row: KeyRow | null } | null>(null);
  useEffect(() => {
    if (handle === null || !bitting) return undefined;
    let live = true;
    void lookUp(handle, bitting).then((row) => { if (live && row !== undefined) setGot({ handle, bitting, row }); });
    return () => { live = false; };
  }, [handle, bitting]);
  if (!bitting || (handle === null && !heldDesignStore.get().building)) return null;
  return got && got.handle === handle && got.bitting === bitting ? got.row : undefined;
}

/** The door the project's label gives key `id`. */
function doorOf(id: string): string {
  const label = projectStore.get().project?.labels?.[id];
  return label && typeof label.door === 'string' ? label.door : '';
}

function deviationText(r: CutResult, unit: Unit): string {
  if (!isDecoded(r)) return '';
  const places = unit === 'in' ? 4 : 3;
  const v = fixed(r.deviation, places);
  return `${v.startsWith('-') ? '−' + v.slice(1) : (/[1-9]/.test(v) ? '+' : '±') + v} ${unit}`;
}

function addToOrder(keys: DecodedKey[]): void {
  const fresh = keys.filter((k) => !k.ordered);
  if (fresh.length === 0) { say('Every key of the list is on the order already.'); return; }
  const refusal = edit(`Add ${fresh.length} decoded key${fresh.length === 1 ? '' : 's'} to the order`, (p) => ({
    ...p,
    existing: [...(Array.isArray(p.existing) ? p.existing : []), ...fresh.map((k) => ({
      qty: 1, keyway: k.keyway, bitting: k.bitting, tag: k.tag, door: '',
      notes: [k.keyway ? '' : k.keywayName, k.note].filter(Boolean).join(' · '),
    }))],
  }));
  if (refusal === 'no project') { say('Open a project first: the keys go on its order.', 'error'); return; }
  if (refusal === 'locked') { say('This project is locked: unlock it to add keys to its order.', 'error'); return; }
  const uids = new Set(fresh.map((k) => k.uid));
  store.set({ keys: store.get().keys.map((k) => (uids.has(k.uid) ? { ...k, ordered: true } : k)) });
  say(`Added ${fresh.length} existing key${fresh.length === 1 ? '' : 's'} to the order (Ctrl+Z takes them back).`, 'ok');
}

async function saveLog(keys: DecodedKey[]): Promise<void> {
  const fresh = keys.filter((k) => !k.logged);
  if (fresh.length === 0) { say('Every key of the list is in the decoder log already.'); return; }
  const result = await api.saveCsv(logText(fresh));
  if (isError(result)) { say(`Saving to the decoder log failed. ${result.error}`, 'error'); return; }
  if (isCancelled(result) || typeof result !== 'string') return;
  const uids = new Set(fresh.map((k) => k.uid));
  store.set({ logPath: result, keys: store.get().keys.map((k) => (uids.has(k.uid) ? { ...k, logged: true } : k)) });
  say(`Added ${fresh.length} key${fresh.length === 1 ? '' : 's'} to the decoder log ${result}.`, 'ok');
}

function DecoderView() {
  const state = useStore(store);
  const { keyways } = useStore(appStore);
  const { project } = useStore(projectStore);
  const defaults = keywayDefaults();
  const customTexts = state.custom ?? textsOf(customChart(defaults.custom));
  const picked = pick(state, keyways, project, defaults);
  const { chart, unit } = picked.chart ? { chart: picked.chart, unit: state.unit } : { chart: null, unit: state.unit };
  const pins = chart ? chart.pins : 0;
  const readings = Array.from({ length: pins }, (_, i) => state.readings[i] ?? '');
  const results = useMemo(() => (chart ? readings.map((r) => decodeCut(chart, r, unit)) : []),
    [chart && JSON.stringify(chart), readings.join('\u0000'), unit]);
  const cuts = results.every(isDecoded) && results.length > 0 ? results.map((r) => r.depth) : null;
  const bitting = cuts ? bittingOf(cuts) : '';
  const projectKeyway = project ? (typeof project.system?.keyway === 'string' ? project.system.keyway : defaults.default) : null;
  const comparable = !!project && picked.id !== '' && picked.id === projectKeyway;
  const found = useKeyWith(cuts && comparable ? bitting : null);

  const svg = useBlade(picked.id, cuts && picked.drawable ? cuts : null, keyways)?.svg ?? '';

  const setReading = (i: number, v: string) => {
    const next = readings.slice();
    next[i] = v;
    store.set({ readings: next });
  };
  const add = async () => {
    if (!cuts || !chart) return;
    // A key added before its look-up came back is looked up now.
    const handle = heldDesignStore.get().summary?.handle;
    const systemKey = found !== undefined || !comparable || !handle ? found : await lookUp(handle, bitting);
    const key: DecodedKey = {
      uid: nextUid++, keyway: picked.id, keywayName: picked.name, bitting, unit,
      readings: readings.map((r) => { const d = parseDec(r); return d ? plain(d) : r.trim(); }),
      flagged: results.flatMap((r, i) => (isDecoded(r) && r.flagged ? [i + 1] : [])),
      project: project && typeof project.name === 'string' ? project.name : '',
      systemKey: comparable ? (systemKey ? systemKey.id : 'not in this system') : '',
      tag: state.tag.trim(), note: state.note.trim(), logged: false, ordered: false,
    };
    store.set({ keys: [...store.get().keys, key], readings: [], tag: '', note: '' });
    say(`Added ${bitting} to the list of decoded keys.`, 'ok');
    document.getElementById('decoder-cut-1')?.focus();
  };

  const position = (i: number) => (chart ? chart.first + chart.space * i : 0);
  const positionText = (i: number) => (unit === 'in' ? `${(Math.round(position(i) * 1000) / 1000).toFixed(3)} in`
    : `${(Math.round(position(i) * 25.4 * 100) / 100).toFixed(2)} mm`);
  const table = keyways ?? {};
  return (
    <>
      <section class="card decoder">
        <h2>Decode a key</h2>
        <div class="dec-setup">
          <label class="field">
            <span>Keyway</span>
            <select id="decoder-keyway" value={state.choice}
              onChange={(e) => store.set({ choice: (e.target as HTMLSelectElement).value })}>
              <option value="project">The open project's keyway{projectKeyway ? ` (${table[projectKeyway]?.name ?? projectKeyway})` : ''}</option>
              {Object.entries(table).map(([id, k]) => <option key={id} value={`table:${id}`}>{k.label || k.name} ({id})</option>)}
              <option value="custom">Custom keyway…</option>
            </select>
          </label>
          <fieldset class="dec-unit">
            <legend>Readings in</legend>
            <label class="check"><input type="radio" name="decoder-unit" id="decoder-unit-in" checked={unit === 'in'}
              onChange={() => store.set({ unit: 'in' })} /> inches</label>
            <label class="check"><input type="radio" name="decoder-unit" id="decoder-unit-mm" checked={unit === 'mm'}
              onChange={() => store.set({ unit: 'mm' })} /> millimetres</label>
          </fieldset>
          {!picked.verified && <span class="badge warn">unverified: check this chart before cutting</span>}
        </div>
        {state.choice === 'custom' && (
          <div class="fields dec-custom">
            {CUSTOM_FIELDS.map(([k, label, u]) => (
              <label class="field" key={k}>
                <span>{label}{u ? ` (${u})` : ''}</span>
                <input type="text" inputMode="decimal" id={`decoder-custom-${k}`} value={customTexts[k]}
                  onInput={(e) => store.set({ custom: { ...customTexts, [k]: (e.target as HTMLInputElement).value } })} />
              </label>
            ))}
          </div>
        )}
        {picked.problem && <p class="bad-text" role="alert">{picked.problem}</p>}
        {chart && (
          <>
            <p class="muted small">Measure the blade left under each cut, from the bottom edge of the blade. A reading more than a
              quarter of a depth step ({quarterStep(chart, unit)} {unit}) from every depth of
              the chart is flagged: it lies nearer the middle between two depths than to either.</p>
            <table class="grid dec-cuts" aria-label="Readings">
              <thead><tr><th scope="col">Cut</th><th scope="col">Position</th><th scope="col">Blade left ({unit})</th>
                <th scope="col" class="align-right">Depth</th><th scope="col" class="align-right">Chart</th>
                <th scope="col" class="align-right">Deviation</th><th scope="col">Check</th></tr></thead>
              <tbody>
                {readings.map((r, i) => {
                  const res = results[i];
                  return (
                    <tr key={i} class={isDecoded(res) && res.flagged ? 'flagged' : ''}>
                      <td>{i + 1}</td>
                      <td class="num">{positionText(i)}</td>
                      <td><input type="text" inputMode="decimal" id={`decoder-cut-${i + 1}`} class="num dec-reading" value={r}
                        aria-label={`Blade left at cut ${i + 1}, in ${unit === 'in' ? 'inches' : 'millimetres'}`}
                        onInput={(e) => setReading(i, (e.target as HTMLInputElement).value)} /></td>
                      <td class="align-right num dec-depth">{isDecoded(res) ? res.depth : ''}</td>
                      <td class="align-right num muted">{isDecoded(res) ? rootText(chart, res.depth, unit) : ''}</td>
                      <td class="align-right num">{deviationText(res, unit)}</td>
                      <td class="dec-check">
                        {'error' in res && <span class="bad-text">{res.error}</span>}
                        {isDecoded(res) && res.flagged && <span class="badge refused" title={res.why}>check</span>}
                        {isDecoded(res) && res.flagged && <span class="sr-only">{res.why}</span>}
                        {isDecoded(res) && res.flagged && <span class="muted small" aria-hidden="true"> {res.why}</span>}
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </>
        )}
      </section>
      {chart && (
        <section class="card dec-result" aria-labelledby="decoder-result-title">
          <h2 id="decoder-result-title">Decoded key</h2>
          {cuts ? (
            <>
              <p class="dec-bitting">Bitting <strong id="decoder-bitting" class="mono">{bitting}</strong>
                {results.some((r) => isDecoded(r) && r.flagged) && <span class="badge refused">check the flagged cuts</span>}</p>
              <p id="decoder-key">{comparable
                ? (found === undefined ? 'Looking the key up in the open system…'
                  : found ? <>This is key <strong>{found.id}</strong>{doorOf(found.id) ? ` (${doorOf(found.id)})` : ''} of the open system.</> : 'Not in this system.')
                : project ? 'The open project uses another keyway: not compared with its keys.' : 'No project is open to compare with.'}</p>
              {svg && <BladePicture id="decoder-blade" svg={svg} label={`Blade of the decoded key ${bitting}`} />}
              {!picked.drawable && <p class="muted small">No drawing: this custom keyway's numbers differ from the ones Tolvik draws custom keyways with.</p>}
              <div class="dec-add">
                <label class="field"><span>Tag (optional)</span><input type="text" id="decoder-tag" value={state.tag}
                  onInput={(e) => store.set({ tag: (e.target as HTMLInputElement).value })} /></label>
                <label class="field dec-note"><span>Note (optional)</span><input type="text" id="decoder-note" value={state.note}
                  onInput={(e) => store.set({ note: (e.target as HTMLInputElement).value })} /></label>
                <button type="button" id="decoder-add" class="primary" onClick={() => { void add(); }}>Add to the list</button>
              </div>
            </>
          ) : <p class="muted">Enter a reading for every cut.</p>}
        </section>
      )}
      <section class="card dec-list" aria-labelledby="decoder-list-title">
        <div class="card-head">
          <h2 id="decoder-list-title">Decoded keys</h2>
          <span class="spacer" />
          <button type="button" id="decoder-log" disabled={state.keys.length === 0} onClick={() => { void saveLog(state.keys); }}>Save to the decoder log</button>
          <button type="button" id="decoder-order" disabled={state.keys.length === 0 || !project}
            onClick={() => addToOrder(state.keys)}>Add to the order</button>
        </div>
        {state.logPath && <p class="muted small">Decoder log: <span id="decoder-log-path" class="mono">{state.logPath}</span></p>}
        {state.keys.length === 0 ? <p class="muted">No keys decoded yet.</p> : (
          <table class="grid" aria-label="Decoded keys">
            <thead><tr><th scope="col">Keyway</th><th scope="col">Bitting</th><th scope="col">Key in the system</th>
              <th scope="col">Tag</th><th scope="col">Note</th><th scope="col">Flagged cuts</th><th scope="col">Status</th>
              <th scope="col"><span class="sr-only">Remove</span></th></tr></thead>
            <tbody>
              {state.keys.map((k) => (
                <tr key={k.uid}>
                  <td>{k.keyway || k.keywayName}</td>
                  <td class="mono">{k.bitting}</td>
                  <td>{k.systemKey}</td>
                  <td>{k.tag}</td>
                  <td>{k.note}</td>
                  <td class="num">{k.flagged.join(', ')}</td>
                  <td>{[k.logged ? 'logged' : '', k.ordered ? 'on the order' : ''].filter(Boolean).join(', ')}</td>
                  <td class="align-right"><button type="button" class="plain danger" aria-label={`Remove ${k.bitting} from the list`}
                    onClick={() => store.set({ keys: store.get().keys.filter((x) => x.uid !== k.uid) })}>Remove</button></td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </section>
    </>
  );
}

export const decoderView: ViewDef = {
  id: 'decoder',
  title: 'Decoder',
  hint: 'Measure a key with a caliper and read its bitting',
  needsProject: false,
  component: DecoderView,
};
