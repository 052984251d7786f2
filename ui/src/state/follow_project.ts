// What the back end holds for the open project (its design, its recorded system) is kept in step with
// the project and with the keyway table: a new keyway table holds it anew even when the project
// is the same.
import { projectStore } from './project';
import { appStore } from './app';
import type { Project } from '../api/api';

/** Calls `hold` with the open project now and at every change of it, and with `again` when the
 *  keyway table changes while `holding()` says something is held; returns what stops it. */
export function followOpenProject(hold: (project: Project | null, again?: boolean) => void, holding: () => boolean): () => void {
  let keyways = appStore.get().keyways;
  const stopProject = projectStore.subscribe(() => hold(projectStore.get().project));
  const stopKeyways = appStore.subscribe(() => {
    const k = appStore.get().keyways;
    if (k === keyways) return;
    keyways = k;
    if (holding()) hold(projectStore.get().project, true);
  });
  hold(projectStore.get().project);
  return () => { stopProject(); stopKeyways(); };
}
