// What the page holds besides the open project: the keyway table, the settings with the theme
// catalogue, and the view on show.
import { Store } from './store';
import type { KeywayDefaults, KeywayTable, SettingsInfo } from '../api/api';
import { DEFAULT_STEP, whole } from './system';

export interface AppState {
  keyways: KeywayTable | null;
  /** The default keyway's id and the custom keyway's record, as the back end gives them; read once
   *  at start. The frame draws no view before they have arrived. */
  keywayDefaults: KeywayDefaults | null;
  /** The fewest depths two cuts of one chamber must differ by, as the keyway table's reader says. */
  step: number;
  settings: SettingsInfo | null;
  view: string;
  /** Whether the desktop asks for dark colours (followed when the mode is "system"). */
  desktopDark: boolean;
}

export const appStore = new Store<AppState>({ keyways: null, keywayDefaults: null, step: DEFAULT_STEP, settings: null, view: 'projects', desktopDark: false });

/** The step the keyway table's answer gives, or the usual one when it gives none that is usable. */
export function stepOf(answer: { step?: unknown }): number {
  const n = whole(answer.step, DEFAULT_STEP);
  return n >= 1 ? n : DEFAULT_STEP;
}

/** The keyway defaults for a view to draw with: they are there once the frame draws views. */
export function keywayDefaults(): KeywayDefaults {
  const defaults = appStore.get().keywayDefaults;
  if (!defaults) throw new Error('the keyway defaults are used before the back end gave them');
  return defaults;
}
