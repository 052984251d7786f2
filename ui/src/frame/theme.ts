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

function rgb(hex: string): [number, number, number] {
  const n = parseInt(hex.replace('#', ''), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}
function luminance(c: [number, number, number]): number {
  const [r, g, b] = c.map((v) => { const s = v / 255; return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4; });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
function contrast(a: [number, number, number], b: [number, number, number]): number {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}
/** The colour moved toward black or white, in small steps, until it reads on `against` (4.5:1). */
function readable(colour: string, against: string, towardBlack: boolean): string {
  let c = rgb(colour);
  const bg = rgb(against);
  const target = towardBlack ? 0 : 255;
  for (let i = 0; i < 20 && contrast(c, bg) < 4.5; i += 1) {
    c = c.map((v) => Math.round(v + (target - v) * 0.08)) as [number, number, number];
  }
  return `rgb(${c[0]}, ${c[1]}, ${c[2]})`;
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
  // The theme's accent as a fill under its ink, and as text on the page, kept readable.
  root.style.setProperty('--accent-strong', readable(colours.accent, colours.accent_ink, !dark));
  root.style.setProperty('--accent-text', readable(colours.accent, dark ? '#1F2327' : '#FFFFFF', !dark));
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
