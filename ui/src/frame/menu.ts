// What the window's menu commands do: the project's actions, the settings and help dialogs, and
// the exports.
import { say } from '../state/messages';
import { openExport } from '../components/export_dialog';
import { backup, createProject, importProject, openDataFolder, restore, save, saveCopy } from '../actions/project';
import { showAppColours } from '../settings/app_colours';
import { showBusiness } from '../settings/business';
import { showPrintColours } from '../settings/print_colours';
import { showGuide } from '../help/guide';
import { showAbout } from '../help/about';

/** Every menu command the window sends. */
export async function runMenu(cmd: string): Promise<void> {
  if (cmd.startsWith('x:')) return openExport(cmd.slice(2));
  switch (cmd) {
    case 'new': return createProject();
    case 'open': return importProject();
    case 'save': await save(); return;
    case 'savecopy': return saveCopy();
    case 'backup': return backup();
    case 'restore': return restore();
    case 'folder': return openDataFolder();
    case 'guide': return showGuide();
    case 'about': return showAbout();
    case 'set:app': return showAppColours();
    case 'set:business': return showBusiness();
    case 'set:print': return showPrintColours();
    default: say(`The menu command "${cmd}" is not known to this page.`, 'error');
  }
}
