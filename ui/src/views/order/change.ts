// One named edit of the open project from the Order view; a refusal is said, never swallowed.
import { edit } from '../../state/project';
import type { Project } from '../../api/api';
import { say } from '../../state/messages';

export function change(name: string, fn: (p: Project) => Project): boolean {
  const refused = edit(name, fn);
  if (refused === 'locked') say('This project is locked: unlock it to change the order.', 'error');
  else if (refused === 'no project') say('Open a project first.', 'error');
  return refused === null;
}
