// The page's entry: reads the settings, the keyway table and the last project, shows the last
// view, and answers the window. The window calls App.menu(cmd) for each menu command; commands
// that arrive before the page is ready are held and run in order once it is.
import { render } from 'preact';
import './styles/base.css';
import './styles/frame.css';
import { api, isCancelled, isError } from './api/api';
import { appStore, stepOf } from './state/app';
import { openDocument, projectStore } from './state/project';
import { followHeldDesign } from './state/held_design';
import { followHeldSurvey } from './state/held_survey';
import { say, sayError } from './state/messages';
import { refreshList } from './state/projects_list';
import { takeStoredLayouts } from './state/table_layout';
import { menuBar } from './state/menu_bar';
import { mark } from './state/marks';
import { Frame } from './frame/frame';
import { followTheme } from './frame/theme';
import { followKeys } from './frame/keys';
import { runMenu } from './frame/menu';
import { settleUnsaved } from './actions/project';
import { isView, knowViews } from './actions/navigation';
import { VIEWS } from './frame/views';

interface Handlers { menu(cmd: string): void; close(): void }
interface AppObject { menu(cmd: string): void; attach?(handlers: Handlers): void }
declare global { interface Window { App?: AppObject } }

// Menu commands run one after another, so a second command waits for the first one's dialogs.
let queue: Promise<void> = Promise.resolve();
function menu(cmd: string): void {
  const command = String(cmd);
  mark('lastMenu', command);
  queue = queue.then(() => runMenu(command)).catch((e) => say(`The command "${command}" failed: ${String(e)}`, 'error'));
}

async function close(): Promise<void> {
  if (await settleUnsaved('closing Tolvik')) window.close();
}
let closing = false;
function onClose(): void {
  if (closing) return;
  closing = true;
  queue = queue.then(close).finally(() => { closing = false; });
}

// A window that gives no App of its own (an older window) still reaches this page through App.menu:
// such commands are held here until the page is ready.
const held: string[] = [];
let ready = false;
if (!window.App) {
  window.App = { menu: (cmd: string) => { if (ready) menu(cmd); else held.push(String(cmd)); } };
}

async function start(): Promise<void> {
  followTheme();
  followHeldDesign();
  followHeldSurvey();
  followKeys();
  knowViews(VIEWS.map((v) => v.id));
  const root = document.getElementById('root');
  if (!root) return;
  render(<Frame />, root);

  // The menu's table too, so that its shortcuts work from the first key press of a ready page.
  const [settings, keyways, defaults, last, layouts, bar] =
    await Promise.all([api.getSettings(), api.keyways(), api.keywayDefaults(), api.openLast(), api.getLayout(), menuBar()]);
  if (isError(settings)) sayError('Reading the settings', settings);
  else if (!isCancelled(settings)) {
    const view = isView(settings.settings.last_view) ? settings.settings.last_view : 'projects';
    appStore.set({ settings, view });
  }
  if (isError(keyways)) sayError('Reading the keyway table', keyways);
  else if (!isCancelled(keyways)) appStore.set({ keyways: keyways.keyways, step: stepOf(keyways) });
  if (isError(defaults)) sayError('Reading the keyway defaults', defaults);
  else if (!isCancelled(defaults)) appStore.set({ keywayDefaults: defaults });
  // Not said when missing: the tables then only start from their default layout.
  if (!isError(layouts) && !isCancelled(layouts)) takeStoredLayouts(layouts.layout);
  if (isError(bar)) sayError('Reading the menu shortcuts', bar);
  if (isError(last)) sayError('Opening the last project', last);
  else if (!isCancelled(last)) openDocument(last.project);
  void refreshList();

  // Shown: the page is ready for tests and for the window's held commands.
  requestAnimationFrame(() => {
    mark('readyAt', Date.now());
    mark('state', 'ready');
    ready = true;
    if (window.App && window.App.attach) window.App.attach({ menu, close: onClose });
    held.splice(0).forEach(menu);
  });
  if (!projectStore.get().project) say('No project yet: start one in Projects.');
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', () => { void start(); });
else void start();
