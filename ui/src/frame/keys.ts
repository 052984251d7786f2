// Keyboard shortcuts of the whole page. The menu bar's shortcuts (Ctrl+S saves, ...) come from the
// back end's menu table and run their item's command. The page's own keys are not menu commands:
// undo and redo (outside text fields, whose own undo stays theirs), Alt+1, Alt+2, ... for the views
// in sidebar order, and the reload keys, which would throw the open project away and are refused.
import { dialogOpen } from '../components/dialogs';
import { commandForKey, menuBar, menuShortcuts, type MenuShortcut } from '../state/menu_bar';
import { VIEWS } from './views';
import { runMenu } from './menu';
import { doRedo, doUndo } from '../actions/project';
import { showView } from '../actions/navigation';

function inTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) return !['checkbox', 'radio', 'button', 'submit', 'range'].includes(target.type);
  return false;
}

// The menu's shortcuts once the table has come; asked again on a key press while it has not.
let shortcuts: MenuShortcut[] | null = null;
function readShortcuts(): void {
  void menuBar().then((bar) => { if (Array.isArray(bar)) shortcuts = menuShortcuts(bar); });
}

export function followKeys(): void {
  readShortcuts();
  window.addEventListener('keydown', (e) => {
    const key = e.key.toLowerCase();
    const ctrl = e.ctrlKey || e.metaKey;
    if (key === 'f5' || (ctrl && key === 'r')) { e.preventDefault(); return; }
    if (dialogOpen()) return;
    if (!shortcuts) readShortcuts();
    const command = shortcuts && commandForKey(shortcuts, e);
    if (command) { e.preventDefault(); void runMenu(command); return; }
    if (ctrl && !e.altKey && (key === 'z' || key === 'y') && !inTextField(e.target)) {
      e.preventDefault();
      if (key === 'y' || e.shiftKey) doRedo(); else doUndo();
      return;
    }
    if (e.altKey && !ctrl && /^[1-9]$/.test(e.key)) {
      const v = VIEWS[Number(e.key) - 1];
      if (v) { e.preventDefault(); showView(v.id); }
    }
  });
}
