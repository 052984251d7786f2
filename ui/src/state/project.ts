// The open project and its history. Every change to the document goes through `edit` with a
// short name ("Set chamber 2 to level 3"), so undo and redo are a stack of named steps. Each step
// keeps the document before and after it; documents are never changed in place, so a step costs
// only the objects it replaced. Saving, locking and loading are not steps: they keep the history
// but move the "saved" mark.
import { Store } from './store';
import type { Project } from '../api/api';

export interface Step { name: string; before: Project; after: Project; at: number }

export interface ProjectState {
  /** The open project, or null when none is open. Never changed in place. */
  project: Project | null;
  /** True when the open project differs from its file (or has none yet). */
  dirty: boolean;
  undo: Step[];
  redo: Step[];
}

export const projectStore = new Store<ProjectState>({ project: null, dirty: false, undo: [], redo: [] });

// Which content a document holds: a step's after-document gets a new number, undo brings the old
// one back, so undoing every step since the save clears the unsaved mark.
const contentOf = new WeakMap<Project, number>();
let nextContent = 1;
let savedDoc: Project | null = null;

/** The open project as its file holds it (null when it has none). */
export function savedDocument(): Project | null { return savedDoc; }

function content(p: Project): number {
  let c = contentOf.get(p);
  if (c === undefined) { c = nextContent++; contentOf.set(p, c); }
  return c;
}

/** True when `p` differs from what its file holds (or it has no file yet). */
function isDirty(p: Project | null): boolean {
  return p !== null && (savedDoc === null || content(p) !== content(savedDoc));
}

/** Members the back end stamps on save and lock: undo and redo never take them back. */
const BOOKKEEPING = ['file', 'created', 'modified', 'locked', 'locked_at'] as const;
function withBookkeeping(doc: Project, from: Project): Project {
  const out: Project = { ...doc };
  for (const k of BOOKKEEPING) {
    if (from[k] === undefined) delete out[k]; else (out as Record<string, unknown>)[k] = from[k];
  }
  contentOf.set(out, content(doc));
  return out;
}

export function current(): Project | null { return projectStore.get().project; }

/** Opens a document that came from a file: history cleared, nothing unsaved. */
export function openDocument(project: Project | null, fromFile = true): void {
  savedDoc = project && fromFile ? project : null;
  projectStore.set({ project, dirty: isDirty(project), undo: [], redo: [] });
}

/** The open document was written to its file; `stamped` is it with the members the save set. */
export function markSaved(stamped: Project): void {
  const p = current();
  if (p) contentOf.set(stamped, content(p));
  savedDoc = stamped;
  projectStore.set({ project: stamped, dirty: false });
}

/** The file the open project came from is gone or changed under it: its content counts as unsaved. */
export function markUnsaved(): void {
  savedDoc = null;
  projectStore.set({ dirty: isDirty(current()) });
}

/** Steps of one name within this time merge into one (typing a name is one step, not one per key). */
const MERGE_MS = 1200;

/** Why an edit was refused, or null when it was made. */
export type Refusal = 'no project' | 'locked' | null;

/** Changes the open project by one named step. `change` gets the document and returns a new one
 *  (or the same one for no change). A locked project refuses every edit. */
export function edit(name: string, change: (p: Project) => Project): Refusal {
  const { project, undo } = projectStore.get();
  if (!project) return 'no project';
  if (project.locked) return 'locked';
  const after = change(project);
  if (after === project) return null;
  const now = Date.now();
  const last = undo[undo.length - 1];
  let stack: Step[];
  if (last && last.name === name && now - last.at < MERGE_MS && last.after === project) {
    stack = [...undo.slice(0, -1), { name, before: last.before, after, at: now }];
  } else {
    stack = [...undo, { name, before: project, after, at: now }].slice(-500);
  }
  projectStore.set({ project: after, undo: stack, redo: [], dirty: isDirty(after) });
  return null;
}

/** Takes back the newest step; its name, or null when there is none (or the project is locked). */
export function undo(): string | null {
  const { project, undo: stack, redo } = projectStore.get();
  const step = stack[stack.length - 1];
  if (!project || !step || project.locked) return null;
  const back = withBookkeeping(step.before, project);
  projectStore.set({
    project: back, undo: stack.slice(0, -1), redo: [...redo, { ...step, after: project }],
    dirty: isDirty(back),
  });
  return step.name;
}

export function redo(): string | null {
  const { project, undo: stack, redo: again } = projectStore.get();
  const step = again[again.length - 1];
  if (!project || !step || project.locked) return null;
  const forward = withBookkeeping(step.after, project);
  projectStore.set({
    project: forward, redo: again.slice(0, -1), undo: [...stack, { ...step, before: project, at: 0 }],
    dirty: isDirty(forward),
  });
  return step.name;
}
