// Checks an edit of the system against the project's labelled keys before it is made. The changed
// system is built and compared with the design shown; if a labelled key would get another id or
// stamp, or leave the system, the user is asked first, and on Apply the labels follow their keys
// by bitting in the same undo step as the system. Edits are checked one at a time, in the order
// made; one made while another waits builds on it, and is dropped if that one is cancelled (its
// system is then no longer the open project's).
import { api, isCancelled, isError, type Project } from '../../api/api';
import { current, edit, type Refusal } from '../../state/project';
import { designStore, settledDesign } from '../../state/design';
import { followKeys, hasLabelledKey } from '../../state/label_moves';
import { labelMap } from '../../state/labels';
import { say } from '../../state/messages';
import { askLabelMoves } from './label_moves_dialog';

export interface Proposal { name: string; before: Project; after: Project }

/** Edits being checked (the first) or waiting, each with what to do if it is not made. */
const queue: Array<{ proposal: Proposal; notMade: () => void }> = [];

export function report(refused: Refusal): void {
  if (refused === 'locked') say('This project is locked: unlock it to change it.', 'error');
}

/** The project as it will be once the edits waiting are made (null when none waits). */
export function waitingResult(): Project | null { return queue[queue.length - 1]?.proposal.after ?? null; }

/** True when some label of the project may name a key of the design shown (or the one coming). */
export function mayMoveLabels(p: Project): boolean {
  const labels = labelMap(p);
  if (Object.keys(labels).length === 0) return false;
  const { building, design } = designStore.get();
  return building || hasLabelledKey(labels, design);
}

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

/** Checks `proposal` after the edits already waiting and makes it if it moves no label or the user
 *  agrees; `notMade` runs when it is not made. */
export function checkThenEdit(proposal: Proposal, notMade: () => void = () => {}): void {
  queue.push({ proposal, notMade });
  if (queue.length > 1) return;
  void (async () => {
    while (queue.length) {
      const next = queue[0];
      let made = false;
      try { made = await settle(next.proposal); } catch (e) { say(`Not changed: ${next.proposal.name}. ${String(e)}`, 'error'); }
      queue.shift();
      if (!made) next.notMade();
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
