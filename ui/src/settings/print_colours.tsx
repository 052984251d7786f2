// Settings > Print colours: the palette of every print-out (header fills, master rows, rules, the
// fill of order lines whose key breaks the MACS rule), with a small sample of a schedule in the
// chosen palette. Nothing in the window changes: the palette shows in the next print-out.
import { useState } from 'preact/hooks';
import type { SettingsInfo, ThemeCatalogue } from '../api/api';
import { say } from '../state/messages';
import { sampleColours } from './print_sample';
import { readSettings, settingsDialog, SettingsForm, storeSettings } from './settings_form';

type Palette = ThemeCatalogue['print'][number];

/** A few rows of a key schedule as the print-outs draw them in this palette. */
export function PrintSample({ palette }: { palette: Palette }) {
  const c = sampleColours(palette.id);
  const cell = { borderColor: c.line };
  const rows: Array<{ kind: string; cells: string[]; fill: string; text: string }> = [
    { kind: 'master', cells: ['M2-1', '110', '40130', 'OK'], fill: palette.master, text: c.ink },
    { kind: 'change', cells: ['CK 1', '111', '40132', 'OK'], fill: '#FFFFFF', text: c.ink },
    { kind: 'macs', cells: ['CK 2', '112', '40192', 'Breaks MACS'], fill: c.bad_soft, text: c.bad },
  ];
  return (
    <table class="print-sample" style={{ color: c.ink, borderColor: c.line }} data-palette={palette.id}>
      <caption class="muted">Sample in {palette.name}: a master row, a change key and an order line whose key breaks the MACS rule</caption>
      <thead>
        <tr style={{ background: palette.head }}>
          {['Key', 'Code', 'Bitting', 'MACS'].map((h) => <th key={h} scope="col" style={cell}>{h}</th>)}
        </tr>
      </thead>
      <tbody>
        {rows.map((r) => (
          <tr key={r.kind} class={`sample-${r.kind}`} style={{ background: r.fill }}>
            {r.cells.map((v, i) => <td key={i} style={{ ...cell, color: i === 3 ? r.text : c.ink }}>{v}</td>)}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function PrintColoursForm({ before, close }: { before: SettingsInfo; close: (saved: boolean) => void }) {
  const list = before.themes.print;
  const [id, setId] = useState(before.settings.theme.print);
  const chosen = list.find((p) => p.id === id) ?? list.find((p) => p.id === before.themes.default_print) ?? list[0];
  const save = () => storeSettings({ ...before.settings, theme: { ...before.settings.theme, print: id } });
  return (
    <SettingsForm close={close} onSave={save}>
      <div class="colours print-colours">
        <fieldset class="theme-choices">
          <legend>Palette</legend>
          {list.map((p) => (
            <label key={p.id} class="swatch-choice">
              <input type="radio" name="print-theme" value={p.id} checked={chosen?.id === p.id} data-autofocus={chosen?.id === p.id ? true : undefined} onChange={() => setId(p.id)} />
              <span class="swatch print" aria-hidden="true">
                <span style={{ background: p.head }} /><span style={{ background: p.master }} /><span style={{ background: p.accent }} />
              </span>
              {p.name}
            </label>
          ))}
        </fieldset>
        {chosen && <PrintSample palette={chosen} />}
      </div>
      <p class="muted settings-lead">The palette colours every print-out and workbook from the next one on; the window keeps its own colours.</p>
    </SettingsForm>
  );
}

export async function showPrintColours(): Promise<void> {
  const before = await readSettings('Print colours');
  if (!before) return;
  const saved = await settingsDialog('Print colours', (close) => <PrintColoursForm before={before} close={close} />);
  if (saved) say('Saved the print colours: the next print-out uses them.', 'ok');
}
