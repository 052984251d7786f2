// One named edit of the open project from the design form; a refused edit says why.
import type { Project } from '../../api/api';
import { edit } from '../../state/project';
import { say } from '../../state/messages';

export function change(name: string, fn: (p: Project) => Project): void {
  const refused = edit(name, fn);
  if (refused === 'locked') say('This project is locked: unlock it to change it.', 'error');
}

/** The value of an input event's element. */
export function valueOf(e: Event): string { return (e.currentTarget as HTMLInputElement).value; }
