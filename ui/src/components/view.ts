// What a view gives the frame. A view renders from the stores (state/) and changes the project
// only through named edits (state/project.ts `edit`), so undo, redo and the unsaved mark follow.
import type { FunctionComponent } from 'preact';

export interface ViewDef {
  /** Stored as the settings' last_view; lower case, never changed once released. */
  id: string;
  /** The sidebar's label and the view's heading. */
  title: string;
  /** What the view is for, one short line (the sidebar's tooltip). */
  hint: string;
  component: FunctionComponent;
  /** True when the view shows the open project; without one it shows a pointer to Projects. */
  needsProject?: boolean;
}
