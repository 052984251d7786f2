// Settings > Business details: the business that heads every print-out, and who prepares them.
import { useState } from 'preact/hooks';
import type { Settings } from '../api/api';
import { say } from '../state/messages';
import { readSettings, settingsDialog, SettingsForm, storeSettings } from './settings_form';

type Business = Settings['business'];
const FIELDS: Array<{ key: keyof Business; label: string; type: string }> = [
  { key: 'name', label: 'Business name', type: 'text' },
  { key: 'address', label: 'Address', type: 'text' },
  { key: 'phone', label: 'Phone', type: 'tel' },
  { key: 'email', label: 'Email', type: 'email' },
  { key: 'website', label: 'Website', type: 'text' },
];

function BusinessForm({ initial, close }: { initial: Settings; close: (saved: boolean) => void }) {
  const [business, setBusiness] = useState<Business>({ ...initial.business });
  const [preparedBy, setPreparedBy] = useState(initial.prepared_by);
  const save = () => storeSettings({ ...initial, business, prepared_by: preparedBy });
  return (
    <SettingsForm close={close} onSave={save}>
      <p class="muted settings-lead">These head every print-out: the name on its own line, the other four as the contact line under it.</p>
      <div class="settings-fields">
        {FIELDS.map((f, i) => (
          <label key={f.key} class={`field settings-${f.key}`}>
            <span>{f.label}</span>
            <input type={f.type} name={`business-${f.key}`} value={business[f.key]} data-autofocus={i === 0 ? true : undefined}
              autoComplete="off" spellcheck={false}
              onInput={(e) => setBusiness({ ...business, [f.key]: (e.currentTarget as HTMLInputElement).value })} />
          </label>
        ))}
        <label class="field settings-prepared">
          <span>Prepared by</span>
          <input type="text" name="prepared-by" value={preparedBy} autoComplete="off"
            onInput={(e) => setPreparedBy((e.currentTarget as HTMLInputElement).value)} />
          <small class="muted">Named on every print-out. Left empty, each project's own "prepared by" is used.</small>
        </label>
      </div>
    </SettingsForm>
  );
}

export async function showBusiness(): Promise<void> {
  const info = await readSettings('Business details');
  if (!info) return;
  const saved = await settingsDialog('Business details', (close) => <BusinessForm initial={info.settings} close={close} />);
  if (saved) say('Saved the business details: the next print-out carries them.', 'ok');
}
