// The project's life: new, open, import, save, copy, back up, restore, delete, lock, and undo and
// redo. Each action is one async function; every outcome ends in the message area.
import { api, isCancelled, isError, type Project } from '../api/api';
import { appStore, keywayDefaults, stepOf } from '../state/app';
import { projectStore, openDocument, markSaved, markUnsaved, current, undo, redo, savedDocument } from '../state/project';
import { say, sayError } from '../state/messages';
import { refreshList } from '../state/projects_list';
import { newProject, textOf } from '../state/system';
import { askConfirm, askSave } from '../components/dialogs';
import { showView } from './navigation';

export function projectName(p: Project | null): string {
  const name = p ? textOf(p.name).trim() : '';
  return name || 'Untitled project';
}

/** Asks Save / Discard / Cancel when the open project has unsaved changes. True: go on. */
export async function settleUnsaved(doing: string): Promise<boolean> {
  const { project, dirty } = projectStore.get();
  if (!project || !dirty) return true;
  const answer = await askSave(projectName(project), doing);
  if (answer === 'cancel') return false;
  if (answer === 'save') return save();
  return true;
}

/** Saves the open project to its file (a new one gets a file named after it). */
export async function save(): Promise<boolean> {
  const p = current();
  if (!p) { say('There is no open project to save.', 'error'); return false; }
  const result = await api.saveProject(p);
  if (isError(result)) { sayError('Saving the project', result); return false; }
  if (isCancelled(result)) return false;
  const stamped: Project = { ...p };
  stamped.modified = result.modified;
  if (!('created' in p)) stamped.created = result.modified;
  stamped.file = result.file;
  if (current() === p) markSaved(stamped);
  say(`Saved "${projectName(p)}" as ${result.file}.`, 'ok');
  void refreshList();
  return true;
}

export async function createProject(): Promise<void> {
  if (!(await settleUnsaved('starting a new project'))) return;
  openDocument(newProject(appStore.get().keyways, keywayDefaults()), false);
  showView('design');
  say('New project: pick the keyway, the top master and the levels, then the chambers (or "Plan it for me").');
}

export async function openFile(file: string): Promise<void> {
  if (!(await settleUnsaved('opening another project'))) return;
  const result = await api.loadProject(file);
  if (isError(result)) { sayError(`Opening ${file}`, result); return; }
  if (isCancelled(result)) return;
  openDocument(result.project);
  say(`Opened "${projectName(result.project)}".`, 'ok');
  showView('design');
}

export async function importProject(): Promise<void> {
  if (!(await settleUnsaved('opening another project'))) return;
  const result = await api.importProject();
  if (isCancelled(result)) { say('Opening a project: cancelled.'); return; }
  if (isError(result)) { sayError('Opening a project from a file', result); return; }
  openDocument(result.project);
  say(`Opened "${projectName(result.project)}" from ${result.path}; it is now in the project list as ${textOf(result.project.file)}.`, 'ok');
  void refreshList();
  showView('design');
}

export async function saveCopy(): Promise<void> {
  const p = current();
  if (!p) { say('Open a project first: there is nothing to copy.', 'error'); return; }
  const result = await api.saveProjectCopy(p);
  if (isCancelled(result)) { say('Saving a copy: cancelled.'); return; }
  if (isError(result)) { sayError('Saving a copy', result); return; }
  say(`Saved a copy as ${result.path}.`, 'ok');
}

export async function backup(): Promise<void> {
  const result = await api.backup();
  if (isCancelled(result)) { say('Backing up: cancelled.'); return; }
  if (isError(result)) { sayError('Backing up', result); return; }
  say(`Backed up ${result.projects} project${result.projects === 1 ? '' : 's'} to ${result.path}.`, 'ok');
}

export async function reloadKeyways(): Promise<void> {
  const result = await api.keyways();
  if (isError(result)) { sayError('Reading the keyway table', result); return; }
  if (!isCancelled(result)) appStore.set({ keyways: result.keyways, step: stepOf(result) });
}

/** Restores projects and the keyway table from a backup; offers to reload the open project when
 *  the backup replaced its file. */
export async function restore(): Promise<void> {
  const yes = await askConfirm('Restore from a backup',
    'Restoring copies every project in the backup into the project list, replacing projects of the same ' +
    'file name, and replaces the keyway table when the backup holds one. Projects that are not in the ' +
    'backup stay. Choose the backup next.', 'Choose the backup…');
  if (!yes) return;
  if (!(await settleUnsaved('restoring'))) return;
  const before = current();
  const saved = savedDocument();
  const result = await api.restore();
  if (isCancelled(result)) { say('Restoring: cancelled.'); return; }
  if (isError(result)) { sayError('Restoring', result); await reloadKeyways(); void refreshList(); return; }
  appStore.set({ keyways: result.keyways });
  await refreshList();
  say(`Restored ${result.projects} project${result.projects === 1 ? '' : 's'} and the keyway table.`, 'ok');
  const file = before && typeof before.file === 'string' ? before.file : '';
  if (!before || !file || current() !== before) return;
  const onDisk = await api.loadProject(file);
  if (isError(onDisk) || isCancelled(onDisk)) return;
  if (saved && JSON.stringify(onDisk.project) === JSON.stringify(saved)) return;
  const reload = await askConfirm('The open project was replaced',
    `The backup held a version of "${projectName(before)}" (${file}), which replaced its file. ` +
    'Open the restored version? Keeping the one on screen keeps it unsaved.', 'Open the restored version');
  if (reload && current() === before) {
    openDocument(onDisk.project);
    say(`Opened the restored "${projectName(onDisk.project)}".`, 'ok');
  } else if (current() === before) {
    markUnsaved();
  }
}

export async function deleteProject(file: string, name: string): Promise<void> {
  const yes = await askConfirm('Delete project', `Delete "${name}" (${file})? Its file is removed from the data folder; ` +
    'a backup made earlier keeps a copy.', 'Delete', true);
  if (!yes) return;
  const result = await api.deleteProject(file);
  if (isError(result)) { sayError(`Deleting "${name}"`, result); return; }
  say(`Deleted "${name}".`, 'ok');
  const p = current();
  if (p && p.file === file) markUnsaved();
  await refreshList();
}

export async function setLocked(locked: boolean): Promise<void> {
  const p = current();
  if (!p) return;
  const yes = locked
    ? await askConfirm('Lock the project', `Lock "${projectName(p)}"? Locking saves it and marks it as the system keys are ` +
      'cut to: it stays read-only here, and its print-outs say LOCKED with today\'s date, until you unlock it.', 'Lock')
    : await askConfirm('Unlock the project', `Unlock "${projectName(p)}"? Keys may already be cut to this system; ` +
      'changing it afterwards makes those keys and cylinders disagree with the record.', 'Unlock', true);
  if (!yes) return;
  const result = await api.setLocked(p, locked);
  if (isError(result)) { sayError(locked ? 'Locking' : 'Unlocking', result); return; }
  if (isCancelled(result)) return;
  const back = await api.loadProject(result.file);
  const stamped: Project = !isError(back) && !isCancelled(back) ? back.project
    : { ...p, locked, locked_at: '', modified: result.modified, file: result.file };
  if (current() === p) markSaved(stamped);
  say(locked ? `Locked "${projectName(p)}" on ${textOf(stamped.locked_at)}.` : `Unlocked "${projectName(p)}".`, 'ok');
  void refreshList();
}

export async function openDataFolder(): Promise<void> {
  const result = await api.reveal();
  if (isError(result)) sayError('Opening the data folder', result);
  else say('Opened the data folder.');
}

/** True (and says so) when the open project is locked: undo and redo leave it alone. */
function refusedLocked(): boolean {
  const p = current();
  if (!p || !p.locked) return false;
  say('This project is locked: unlock it to change it.', 'error');
  return true;
}
export function doUndo(): void {
  if (refusedLocked()) return;
  const name = undo();
  say(name ? `Undone: ${name}.` : 'Nothing to undo.');
}
export function doRedo(): void {
  if (refusedLocked()) return;
  const name = redo();
  say(name ? `Redone: ${name}.` : 'Nothing to redo.');
}

