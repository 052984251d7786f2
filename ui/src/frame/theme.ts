// Applies the app theme: the accent and sidebar colours of the chosen theme, in the light or dark
// flavour that the mode asks for ("system" follows the desktop's light or dark setting, live).
import { appStore } from '../state/app';
import type { AppTheme, Mode, SettingsInfo } from '../api/api';

export function chosenTheme(info: SettingsInfo | null): { theme: AppTheme | null; mode: Mode } {
  if (!info) return { theme: null, mode: 'system' };
  const list = info.themes.app;
  const theme = list.find((t) => t.id === info.settings.theme.app) ?? list.find((t) => t.id === info.themes.default_app) ?? list[0] ?? null;
  return { theme, mode: info.settings.theme.mode };
}

export function applyTheme(): void {
  const { settings, desktopDark } = appStore.get();
  const { theme, mode } = chosenTheme(settings);
  const dark = mode === 'dark' || (mode === 'system' && desktopDark);
  const root = document.documentElement;
  root.dataset.mode = dark ? 'dark' : 'light';
  if (!theme) return;
  root.dataset.theme = theme.id;
  const colours = dark ? theme.dark : theme.light;
  root.style.setProperty('--accent', colours.accent);
  root.style.setProperty('--accent-ink', colours.accent_ink);
  root.style.setProperty('--accent-soft', colours.accent_soft);
  root.style.setProperty('--side', colours.side);
}

/** Follows the desktop's light/dark setting and every change of the settings. */
export function followTheme(): void {
  const query = window.matchMedia('(prefers-color-scheme: dark)');
  appStore.set({ desktopDark: query.matches });
  const changed = () => appStore.set({ desktopDark: query.matches });
  if (query.addEventListener) query.addEventListener('change', changed); else query.addListener(changed);
  let last: unknown = null;
  appStore.subscribe(() => {
    const { settings, desktopDark } = appStore.get();
    const key = settings ? `${settings.settings.theme.app}/${settings.settings.theme.mode}/${desktopDark}` : null;
    if (key !== last) { last = key; applyTheme(); }
  });
  applyTheme();
}
