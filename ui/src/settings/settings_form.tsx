// What the three settings dialogs share: a fresh read of the settings when one opens, the save
// through save_settings, and the form with Cancel and Save whose error stays in the dialog, beside
// the Save button, so the user can correct it or cancel.
import type { ComponentChildren } from 'preact';
import { useState } from 'preact/hooks';
import { api, describeError, isCancelled, isError, type Settings, type SettingsInfo } from '../api/api';
import { appStore } from '../state/app';
import { say } from '../state/messages';
import { showDialog } from '../components/dialogs';
import './settings.css';

/** Reads settings.json again (someone may have edited it) and keeps the answer in the app store.
 *  A file that cannot be read is reported in the message strip; the dialog then stays shut. */
export async function readSettings(dialog: string): Promise<SettingsInfo | null> {
  const result = await api.getSettings();
  if (isError(result)) {
    say(`${describeError(`Reading the settings for ${dialog}`, result)} Repair or delete settings.json in the data folder, then try again.`, 'error');
    return null;
  }
  if (isCancelled(result)) return null;
  appStore.set({ settings: result });
  return result;
}

/** Saves the whole record; the answer (as the back end reads it back) becomes the live settings.
 *  Gives the error in plain words, or null when saved. */
export async function storeSettings(next: Settings): Promise<string | null> {
  const result = await api.saveSettings(next);
  if (isError(result)) return describeError('Saving the settings', result);
  if (isCancelled(result)) return 'Saving the settings was cancelled; nothing was saved.';
  const info = appStore.get().settings;
  if (info) appStore.set({ settings: { ...info, settings: result.settings } });
  return null;
}

/** The body of a settings dialog: its fields, then the error (if any), Cancel and Save. */
export function SettingsForm({ close, onSave, children }: {
  close: (saved: boolean) => void;
  onSave: () => Promise<string | null>;
  children: ComponentChildren;
}) {
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);
  const submit = async (e: Event) => {
    e.preventDefault();
    if (saving) return;
    setSaving(true);
    setError('');
    const problem = await onSave();
    setSaving(false);
    if (problem) setError(problem); else close(true);
  };
  return (
    <form class="settings-form" onSubmit={(e) => { void submit(e); }}>
      {children}
      <div class="dialog-actions settings-actions">
        <p class="settings-error" role="alert">{error}</p>
        <button type="button" onClick={() => close(false)}>Cancel</button>
        <button type="submit" class="primary" disabled={saving}>{saving ? 'Saving…' : 'Save'}</button>
      </div>
    </form>
  );
}

/** Shows a settings dialog; resolves true when it was saved, false on Cancel or Escape. */
export function settingsDialog(title: string, body: (close: (saved: boolean) => void) => ComponentChildren, wide = false): Promise<boolean> {
  return showDialog<boolean>({ title, body, choices: [], cancel: false, wide });
}
