// One named edit of the open project from the design form (or its planner); a refused edit says
// why. Labels are stored by key id and ids are positions, so an edit of the system can hand a
// label to another key: such an edit is checked first. When the project has a labelled key, the
// changed system is built and compared with the design shown; if a labelled key would get another
// id or stamp, or leave the system, the user is asked before anything changes, and on Apply the
// labels follow their keys by bitting in the same undo step as the system. A project without
// labelled keys edits at once, as it always has.
//
// Text typed into a field of the system (building code, levels…) changes the stamps at every
// keystroke: in a project with labelled keys it is held until the field is left or Enter is
// pressed, then checked once. Edits made while one is being checked wait for it and build on it;
// if it is cancelled, or the system changes under them, they are dropped.
import { api, isCancelled, isError, type Project } from '../../api/api';
import { current, edit, type Refusal } from '../../state/project';
import { designStore, settledDesign } from '../../state/design';
import { followKeys, hasLabelledKey } from '../../state/label_moves';
import { labelMap } from '../../state/labels';
import { say } from '../../state/messages';
import { askLabelMoves } from './label_moves_dialog';

type Field = HTMLInputElement | HTMLTextAreaElement;
interface Proposal { name: string; before: Project; after: Project }

/** System edits being checked (the first) or waiting for their turn, with the field each was
 *  typed into (null for a click or a choice). */
const queue: Array<Proposal & { field: Field | null }> = [];
/** A system edit being typed, held until its field is left. */
let typed: (Proposal & { field: Field; done: () => void }) | null = null;

/** What each field held when it took the focus: a cancelled typed edit puts it back. */
const heldOnFocus = new WeakMap<EventTarget, string>();
document.addEventListener('focusin', (e) => {
  const t = e.target;
  if (t instanceof HTMLInputElement || t instanceof HTMLTextAreaElement) heldOnFocus.set(t, t.value);
}, true);

function report(refused: Refusal): void {
  if (refused === 'locked') say('This project is locked: unlock it to change it.', 'error');
}

/** The project as it will be once the edits held or waiting are made. */
function pending(): Project | null { return typed?.after ?? queue[queue.length - 1]?.after ?? null; }

/** `p` with the members `proposal` changed set as it set them. */
function rebase(p: Project, proposal: Proposal): Project {
  if (p === proposal.before) return proposal.after;
  const out: Project = { ...p };
  const keys = new Set([...Object.keys(proposal.before), ...Object.keys(proposal.after)]);
  for (const k of keys) {
    if (proposal.after[k] === proposal.before[k]) continue;
    if (proposal.after[k] === undefined) delete out[k]; else out[k] = proposal.after[k];
  }
  return out;
}

/** True when some label of the project may name a key of the design shown (or the one coming). */
function mayMoveLabels(p: Project): boolean {
  const labels = labelMap(p);
  if (Object.keys(labels).length === 0) return false;
  const { building, design } = designStore.get();
  return building || hasLabelledKey(labels, design);
}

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
  const ahead = pending();
  const base = ahead ?? project;
  const after = fn(base);
  if (after === base) return;
  if (after.system === base.system) { report(edit(name, fn)); return; } // not the system: nothing moves
  if (!ahead && !mayMoveLabels(project)) { report(edit(name, () => after)); return; }
  const field = typingInto();
  if (field) hold(field, { name, before: typed?.field === field ? typed.before : base, after });
  else wait({ name, before: base, after });
}

function hold(field: Field, proposal: Proposal): void {
  if (typed && typed.field === field) { typed = { ...typed, ...proposal }; return; }
  if (typed) typed.done();
  const done = () => {
    field.removeEventListener('change', done);
    field.removeEventListener('blur', done);
    if (typed?.field !== field) return;
    const { name, before, after } = typed;
    typed = null;
    if (JSON.stringify(after.system) === JSON.stringify(before.system)) return; // typed back to what it was
    wait({ name, before, after }, field);
  };
  typed = { ...proposal, field, done };
  field.addEventListener('change', done);
  field.addEventListener('blur', done);
}

function wait(proposal: Proposal, field: Field | null = null): void {
  queue.push({ ...proposal, field });
  if (queue.length > 1) return;
  void (async () => {
    while (queue.length) {
      const next = queue[0];
      let made = false;
      try { made = await settle(next); } catch (e) { say(`Not changed: ${next.name}. ${String(e)}`, 'error'); }
      queue.shift();
      // A typed edit not made: its field shows what the project still holds.
      const held = next.field ? heldOnFocus.get(next.field) : undefined;
      if (!made && next.field && held !== undefined) next.field.value = held;
    }
  })();
}

/** Checks one system edit against the labelled keys and makes it (true) or not (false). */
async function settle(proposal: Proposal): Promise<boolean> {
  for (;;) {
    const { design } = await settledDesign();
    const project = current();
    // Made on a system that is no longer the open project's (an edit before it was cancelled).
    if (!project || project.system !== proposal.before.system) return false;
    const labels = labelMap(project);
    if (!design || !hasLabelledKey(labels, design)) { report(edit(proposal.name, (p) => rebase(p, proposal))); return true; }
    const built = await api.build(proposal.after.system);
    if (isCancelled(built)) { say(`Not changed: ${proposal.name} (the keys were not worked out).`); return false; }
    const plan = followKeys(labels, design, isError(built) ? null : built);
    if (plan.moves.length > 0 && !await askLabelMoves(proposal.name, plan.moves, isError(built) ? built.error : null)) {
      say(`Not changed: ${proposal.name}. The labels stay on their keys.`);
      return false;
    }
    // The system, the labels or the design changed while the user was asked: check again. (A
    // change elsewhere in the project, such as its name, is kept by rebase.)
    const now = current();
    if (!now || now.system !== project.system || labelMap(now) !== labels || designStore.get().design !== design) continue;
    // Without a move every label keeps its id: the stored map is left as it is.
    report(edit(proposal.name, (p) => (plan.moves.length ? { ...rebase(p, proposal), labels: plan.labels } : rebase(p, proposal))));
    return true;
  }
}

/** The value of an input event's element (its target, which outlives the event's dispatch). */
export function valueOf(e: Event): string { return (e.target as HTMLInputElement).value; }
