// Settings > App colours: the window's theme and whether it is light, dark or follows the desktop.
// Each choice is applied to the window at once, so the user sees it before saving; Cancel (or
// Escape) puts back what was live when the dialog opened.
import { useState } from 'preact/hooks';
import type { Mode, SettingsInfo } from '../api/api';
import { appStore } from '../state/app';
import { say } from '../state/messages';
import { readSettings, settingsDialog, SettingsForm, storeSettings } from './settings_form';

const MODES: Array<{ mode: Mode; label: string }> = [
  { mode: 'system', label: 'As the desktop' },
  { mode: 'light', label: 'Light' },
  { mode: 'dark', label: 'Dark' },
];

/** Shows a theme in the window without saving it. */
function preview(before: SettingsInfo, app: string, mode: Mode): void {
  appStore.set({ settings: { ...before, settings: { ...before.settings, theme: { ...before.settings.theme, app, mode } } } });
}

function AppColoursForm({ before, close }: { before: SettingsInfo; close: (saved: boolean) => void }) {
  const [app, setApp] = useState(before.settings.theme.app);
  const [mode, setMode] = useState<Mode>(before.settings.theme.mode);
  const pick = (a: string, m: Mode) => { setApp(a); setMode(m); preview(before, a, m); };
  const save = () => storeSettings({ ...before.settings, theme: { ...before.settings.theme, app, mode } });
  return (
    <SettingsForm close={close} onSave={save}>
      <div class="colours">
        <fieldset class="theme-choices">
          <legend>Theme</legend>
          {before.themes.app.map((t) => (
            <label key={t.id} class="swatch-choice">
              <input type="radio" name="app-theme" value={t.id} checked={app === t.id} data-autofocus={app === t.id ? true : undefined} onChange={() => pick(t.id, mode)} />
              <span class="swatch" style={{ background: t.light.side }} aria-hidden="true">
                <span style={{ background: t.light.accent }} />
              </span>
              <span class="swatch dark" style={{ background: t.dark.side }} aria-hidden="true">
                <span style={{ background: t.dark.accent }} />
              </span>
              {t.name}
            </label>
          ))}
        </fieldset>
        <fieldset class="mode-choices">
          <legend>Light or dark</legend>
          {MODES.map((m) => (
            <label key={m.mode}>
              <input type="radio" name="app-mode" value={m.mode} checked={mode === m.mode} onChange={() => pick(app, m.mode)} />
              {m.label}
            </label>
          ))}
        </fieldset>
      </div>
      <p class="muted settings-lead">The window shows each choice at once; Cancel puts back the colours it had.</p>
    </SettingsForm>
  );
}

export async function showAppColours(): Promise<void> {
  const before = await readSettings('App colours');
  if (!before) return;
  const saved = await settingsDialog('App colours', (close) => <AppColoursForm before={before} close={close} />);
  if (saved) { say('Saved the app colours.', 'ok'); return; }
  // Cancelled: back to the colours that were live when the dialog opened.
  const now = appStore.get().settings;
  if (now && now.settings.theme !== before.settings.theme) appStore.set({ settings: before });
}
