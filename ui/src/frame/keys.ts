// Keyboard shortcuts of the whole page: save, undo and redo (outside text fields, whose own undo
// stays theirs), Alt+1, Alt+2, ... for the views in sidebar order; a reload key would throw the
// open project away, so it is refused.
import { dialogOpen } from '../components/dialogs';
import { VIEWS } from './views';
import { doRedo, doUndo, save } from '../actions/project';
import { showView } from '../actions/navigation';

function inTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) return !['checkbox', 'radio', 'button', 'submit', 'range'].includes(target.type);
  return false;
}

export function followKeys(): void {
  window.addEventListener('keydown', (e) => {
    const key = e.key.toLowerCase();
    const ctrl = e.ctrlKey || e.metaKey;
    if (key === 'f5' || (ctrl && key === 'r')) { e.preventDefault(); return; }
    if (dialogOpen()) return;
    if (ctrl && !e.altKey && key === 's') { e.preventDefault(); void save(); return; }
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
