// Help > About: the program's name and version, and where its data and its own files live, with a
// button that shows the data folder in the file manager.
import { useState } from 'preact/hooks';
import { api, describeError, isCancelled, isError, type SettingsInfo } from '../api/api';
import { appStore } from '../state/app';
import { showDialog } from '../components/dialogs';
import './help.css';

function ShowFolder() {
  const [problem, setProblem] = useState('');
  const [opening, setOpening] = useState(false);
  const [answered, setAnswered] = useState(0);
  const open = async () => {
    setOpening(true);
    setProblem('');
    const result = await api.reveal();
    setOpening(false);
    setAnswered((n) => n + 1);
    if (isError(result)) setProblem(describeError('Showing the data folder', result));
  };
  return (
    <div class="about-folder-action" data-answered={answered}>
      <button type="button" id="about-reveal" disabled={opening} onClick={() => { void open(); }}>Show in folder</button>
      <span class="about-error" role="alert">{problem}</span>
    </div>
  );
}

function About({ info, problem }: { info: SettingsInfo | null; problem: string }) {
  return (
    <div id="about" class="about">
      <div class="about-title">
        <img src="icon.png" alt="" />
        <div>
          <p class="about-name">{info?.app ?? 'Tolvik'} <span id="about-version">{info?.version ?? ''}</span></p>
          <p class="muted">Designs and records master-key systems: keys, bittings, stamp codes, MACS checks, cylinder
            pinning, pin kits, blade drawings and key orders.</p>
        </div>
      </div>
      <dl class="about-paths">
        <dt>Data folder</dt>
        <dd>
          <span id="about-data" class="mono">{info ? info.data_dir : 'Not known: the settings could not be read.'}</span>
          <ShowFolder />
        </dd>
        <dt>Program folder</dt>
        <dd><span id="about-program" class="mono">{info ? info.program_dir : 'Not known.'}</span></dd>
      </dl>
      {problem && <p class="about-error" role="alert">{problem}</p>}
    </div>
  );
}

export async function showAbout(): Promise<void> {
  // The settings hold the folders; read them again when the start could not.
  let info = appStore.get().settings;
  let problem = '';
  if (!info) {
    const result = await api.getSettings();
    if (isError(result)) problem = `${describeError('Reading the settings', result)} Repair or delete settings.json in the data folder.`;
    else if (!isCancelled(result)) { info = result; appStore.set({ settings: result }); }
  }
  await showDialog<void>({
    title: 'About Tolvik', body: <About info={info} problem={problem} />, cancel: undefined,
    choices: [{ label: 'Close', value: undefined, primary: true }],
  });
}
