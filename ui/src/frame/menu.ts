// What the window's menu commands do: the project's actions, the settings and help dialogs, and
// the exports. The commands, their labels and their shortcuts are the back end's menu table; this
// page only says what each command does.
import { say } from '../state/messages';
import { openExport } from '../components/export_dialog';
import { backup, createProject, importProject, openDataFolder, restore, save, saveCopy } from '../actions/project';
import { importSurvey } from '../actions/survey';
import { showAppColours } from '../settings/app_colours';
import { showBusiness } from '../settings/business';
import { showPrintColours } from '../settings/print_colours';
import { showGuide } from '../help/guide';
import { showAbout } from '../help/about';

const EXPORT = 'x:';  // 'x:<kind>' opens the export dialog for that print-out

const COMMANDS = new Map<string, () => unknown>([
  ['new', createProject],
  ['open', importProject],
  ['survey:import', importSurvey],
  ['save', save],
  ['savecopy', saveCopy],
  ['backup', backup],
  ['restore', restore],
  ['folder', openDataFolder],
  ['guide', showGuide],
  ['about', showAbout],
  ['set:app', showAppColours],
  ['set:business', showBusiness],
  ['set:print', showPrintColours],
]);

/** Whether this page knows what `cmd` does. */
export function knowsCommand(cmd: string): boolean {
  return cmd.startsWith(EXPORT) || COMMANDS.has(cmd);
}

/** Every menu command the window sends. */
export async function runMenu(cmd: string): Promise<void> {
  if (cmd.startsWith(EXPORT)) return openExport(cmd.slice(EXPORT.length));
  const run = COMMANDS.get(cmd);
  if (run) await run();
  else say(`The menu command "${cmd}" is not known to this page.`, 'error');
}
