// The window's menu bar as the back end's table gives it, asked once at start: the page's keys run
// the same commands with the same shortcuts as the menu bar's, from that one table.
import { api, type MenuBar } from '../api/api';
import { askOnce } from './ask_once';

export const menuBar = askOnce(api.menu);

/** A key press as a keydown event describes it. */
export interface KeyPress { key: string; ctrlKey: boolean; metaKey: boolean; shiftKey: boolean; altKey: boolean }

/** A shortcut of the table taken apart: its modifiers, its key in lower case, and its command. */
export interface MenuShortcut { ctrl: boolean; shift: boolean; alt: boolean; key: string; command: string }

/** The shortcuts of the items that send a command ("Exit" sends none: the window closes itself). */
export function menuShortcuts(bar: MenuBar): MenuShortcut[] {
  const out: MenuShortcut[] = [];
  for (const menu of bar) {
    for (const item of menu.items) {
      if (!item.shortcut || !item.command) continue;
      const parts = item.shortcut.split('+');
      const mods = parts.slice(0, -1).map((p) => p.toLowerCase());
      out.push({
        ctrl: mods.includes('ctrl'), shift: mods.includes('shift'), alt: mods.includes('alt'),
        key: (parts[parts.length - 1] ?? '').toLowerCase(), command: item.command,
      });
    }
  }
  return out;
}

/** The command whose shortcut this key press is, or null. Ctrl is also the Command key (a Mac's);
 *  the letter's case does not matter (Caps Lock), but Shift and Alt must be as the shortcut says. */
export function commandForKey(shortcuts: MenuShortcut[], e: KeyPress): string | null {
  const ctrl = e.ctrlKey || e.metaKey;
  const key = e.key.toLowerCase();
  const found = shortcuts.find((s) => s.key === key && s.ctrl === ctrl && s.shift === e.shiftKey && s.alt === e.altKey);
  return found ? found.command : null;
}
