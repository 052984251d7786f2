// Which view the window shows. The frame names its views once at start (`knowViews`); an id that
// names none of them shows the Projects view. The choice is stored as the settings' last view.
import { api } from '../api/api';
import { appStore } from '../state/app';

let viewIds: readonly string[] = [];

/** The ids of the window's views, in the sidebar's order. */
export function knowViews(ids: readonly string[]): void { viewIds = ids; }

export function isView(id: string): boolean { return viewIds.includes(id); }

export function showView(id: string): void {
  const view = isView(id) ? id : 'projects';
  if (appStore.get().view === view) return;
  appStore.set({ view });
  void api.setLastView(view);
}

