// What the page holds besides the open project: the keyway table, the settings with the theme
// catalogue, and the view on show.
import { Store } from './store';
import type { KeywayTable, SettingsInfo } from '../api/api';
import { DEFAULT_STEP, whole } from './system';

export interface AppState {
  keyways: KeywayTable | null;
  /** The fewest depths two cuts of one chamber must differ by, as the keyway table's reader says. */
  step: number;
  settings: SettingsInfo | null;
  view: string;
  /** Whether the desktop asks for dark colours (followed when the mode is "system"). */
  desktopDark: boolean;
}

export const appStore = new Store<AppState>({ keyways: null, step: DEFAULT_STEP, settings: null, view: 'projects', desktopDark: false });

/** The step the keyway table's answer gives, or the usual one when it gives none that is usable. */
export function stepOf(answer: { step?: unknown }): number {
  const n = whole(answer.step, DEFAULT_STEP);
  return n >= 1 ? n : DEFAULT_STEP;
}
