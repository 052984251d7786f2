// The project list of the data folder, read again after every change to the folder.
import { Store } from './store';
import { api, isError, type ProjectEntry, type SkippedEntry } from '../api/api';

export interface ListState { projects: ProjectEntry[] | null; skipped: SkippedEntry[]; error: string | null }

export const listStore = new Store<ListState>({ projects: null, skipped: [], error: null });

export async function refreshList(): Promise<void> {
  const result = await api.listProjects();
  if (isError(result)) listStore.set({ error: result.error });
  else if ('projects' in result) {
    listStore.set({ projects: result.projects, skipped: Array.isArray(result.skipped) ? result.skipped : [], error: null });
  }
}
