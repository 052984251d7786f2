// One named edit of the open project from the design form (or its planner); a refused edit says
// why. Labels are stored by key id and ids are positions, so an edit of the system can hand a
// label to another key: in a project with labelled keys such an edit is checked first
// (system_check.ts). A project without labelled keys edits at once, as it always has.
//
// Text typed into a field of the system (building code, levels…) changes the stamps at every
// keystroke: in a project with labelled keys it is held until the field is left or Enter is
// pressed, then checked once; if it is not made, the field shows again what it held.
import type { Project } from '../../api/api';
import { current, edit } from '../../state/project';
import { checkThenEdit, mayMoveLabels, report, waitingResult, type Proposal } from './system_check';

type Field = HTMLInputElement | HTMLTextAreaElement;

/** A system edit being typed, held until its field is left. */
let typed: (Proposal & { field: Field; done: () => void }) | null = null;

/** What each field held before the latest keystroke (or, for a change that is no keystroke, such
 *  as a number field's arrows, when it took the focus): a typed edit not made puts it back. */
const heldBefore = new WeakMap<EventTarget, string>();
const remember = (e: Event) => {
  const t = e.target;
  if (t instanceof HTMLInputElement || t instanceof HTMLTextAreaElement) heldBefore.set(t, t.value);
};
document.addEventListener('focusin', remember, true);
document.addEventListener('beforeinput', remember, true);

/** The field the current input event was typed into, if it is one. */
function typingInto(): Field | null {
  const e = window.event;
  const t = e?.target;
  if (e?.type !== 'input') return null;
  if (t instanceof HTMLTextAreaElement) return t;
  return t instanceof HTMLInputElement && t.type !== 'checkbox' && t.type !== 'radio' ? t : null;
}

export function change(name: string, fn: (p: Project) => Project): void {
  const project = current();
  if (!project || project.locked) { report(edit(name, fn)); return; }
  const ahead = typed?.after ?? waitingResult();
  const base = ahead ?? project;
  const after = fn(base);
  if (after === base) return;
  if (after.system === base.system) { report(edit(name, fn)); return; } // not the system: nothing moves
  if (!ahead && !mayMoveLabels(project)) { report(edit(name, () => after)); return; }
  const field = typingInto();
  if (field) hold(field, { name, before: typed?.field === field ? typed.before : base, after });
  else checkThenEdit({ name, before: base, after });
}

function hold(field: Field, proposal: Proposal): void {
  if (typed && typed.field === field) { typed = { ...typed, ...proposal }; return; }
  if (typed) typed.done();
  const original = heldBefore.get(field);
  const done = () => {
    field.removeEventListener('change', done);
    field.removeEventListener('blur', done);
    if (typed?.field !== field) return;
    const { name, before, after } = typed;
    typed = null;
    if (JSON.stringify(after.system) === JSON.stringify(before.system)) return; // typed back to what it was
    checkThenEdit({ name, before, after }, () => { if (original !== undefined) field.value = original; });
  };
  typed = { ...proposal, field, done };
  field.addEventListener('change', done);
  field.addEventListener('blur', done);
}

/** The value of an input event's element (its target, which outlives the event's dispatch). */
export function valueOf(e: Event): string { return (e.target as HTMLInputElement).value; }
