// What the page holds besides the open project: the keyway table, the settings with the theme
// catalogue, and the view on show.
import { Store } from './store';
import type { KeywayTable, SettingsInfo } from '../api/api';

export interface AppState {
  keyways: KeywayTable | null;
  settings: SettingsInfo | null;
  view: string;
  /** Whether the desktop asks for dark colours (followed when the mode is "system"). */
  desktopDark: boolean;
}

export const appStore = new Store<AppState>({ keyways: null, settings: null, view: 'projects', desktopDark: false });
