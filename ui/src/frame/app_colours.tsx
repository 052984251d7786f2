// Settings > App colours: the window's theme and whether it is light, dark or follows the desktop.
import { useState } from 'preact/hooks';
import { appStore } from '../state/app';
import { say } from '../state/messages';
import { showDialog } from '../components/dialogs';
import type { Mode } from '../api/api';
import { saveSettings } from './commands';

function Picker({ initialApp, initialMode, onChange }: { initialApp: string; initialMode: Mode; onChange: (app: string, mode: Mode) => void }) {
  const info = appStore.get().settings;
  const [app, setApp] = useState(initialApp);
  const [mode, setMode] = useState<Mode>(initialMode);
  if (!info) return null;
  const pick = (a: string, m: Mode) => { setApp(a); setMode(m); onChange(a, m); };
  return (
    <div class="colours">
      <fieldset>
        <legend>Theme</legend>
        {info.themes.app.map((t) => (
          <label key={t.id} class="swatch-choice">
            <input type="radio" name="app-theme" value={t.id} checked={app === t.id} onChange={() => pick(t.id, mode)} />
            <span class="swatch" style={{ background: t.light.side }} aria-hidden="true">
              <span style={{ background: t.light.accent }} />
            </span>
            {t.name}
          </label>
        ))}
      </fieldset>
      <fieldset>
        <legend>Light or dark</legend>
        {(['system', 'light', 'dark'] as Mode[]).map((m) => (
          <label key={m}>
            <input type="radio" name="app-mode" value={m} checked={mode === m} onChange={() => pick(app, m)} />
            {m === 'system' ? 'As the desktop' : m === 'light' ? 'Light' : 'Dark'}
          </label>
        ))}
      </fieldset>
    </div>
  );
}

export async function showAppColours(): Promise<void> {
  const info = appStore.get().settings;
  if (!info) { say('The settings could not be read, so the colours cannot be changed now.', 'error'); return; }
  let app = info.settings.theme.app;
  let mode = info.settings.theme.mode;
  const ok = await showDialog<boolean>({
    title: 'App colours',
    body: <Picker initialApp={app} initialMode={mode} onChange={(a, m) => { app = a; mode = m; }} />,
    cancel: false,
    choices: [{ label: 'Cancel', value: false }, { label: 'Save', value: true, primary: true }],
  });
  if (!ok) return;
  const current = appStore.get().settings;
  if (!current) return;
  if (await saveSettings({ ...current.settings, theme: { ...current.settings.theme, app, mode } })) say('Saved the app colours.', 'ok');
}
