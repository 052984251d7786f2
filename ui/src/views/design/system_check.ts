// Checks an edit of the system against the project's labelled keys before it is made. The back end
// compares the changed system with the design it holds (label_moves); if a labelled key would get
// another id or stamp, or leave the system, the user is asked first, and on Apply the labels follow their keys
// by bitting in the same undo step as the system. Edits are checked one at a time, in the order
// made; one made while another waits builds on it, and is dropped if that one is cancelled (its
// system is then no longer the open project's).
import { api, isCancelled, isError, isStaleHandle, type Project } from '../../api/api';
import { current, edit, type Refusal } from '../../state/project';
import { askAgain, heldDesignStore, type HeldDesignState } from '../../state/held_design';
import { hasLabelledKey, movedLabels, movesOf } from '../../state/label_moves';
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
  const { building, summary } = heldDesignStore.get();
  return building || hasLabelledKey(labels, summary);
}

/** The held design once it is that of the open project's system (at once when it is). */
function settledHeld(): Promise<HeldDesignState> {
  return new Promise((resolve) => {
    if (!heldDesignStore.get().building) { resolve(heldDesignStore.get()); return; }
    const stop = heldDesignStore.subscribe(() => {
      if (heldDesignStore.get().building) return;
      stop();
      resolve(heldDesignStore.get());
    });
  });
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
    const { summary } = await settledHeld();
    const project = current();
    // Made on a system that is no longer the open project's (an edit before it was cancelled).
    if (!project || project.system !== proposal.before.system) return false;
    const labels = labelMap(project);
    if (!summary || !hasLabelledKey(labels, summary)) { report(edit(proposal.name, (p) => rebase(p, proposal))); return true; }
    const answer = await api.labelMoves(summary.handle, proposal.after.system, labels);
    // The back end let the design go (other projects were opened): it is asked again, then this check.
    if (isStaleHandle(answer)) { askAgain(summary.handle); continue; }
    if (isCancelled(answer)) { say(`Not changed: ${proposal.name} (the keys were not worked out).`); return false; }
    if (isError(answer)) { say(`Not changed: ${proposal.name}. ${answer.error}`, 'error'); return false; }
    const moves = movesOf(labels, answer);
    if (moves.length > 0 && !await askLabelMoves(proposal.name, moves, answer.problem)) {
      say(`Not changed: ${proposal.name}. The labels stay on their keys.`);
      return false;
    }
    // The system, the labels or the design changed while the user was asked: check again. (A
    // change elsewhere in the project, such as its name, is kept by rebase.)
    const now = current();
    if (!now || now.system !== project.system || labelMap(now) !== labels || heldDesignStore.get().summary !== summary) continue;
    // Without a move every label keeps its id: the stored map is left as it is.
    report(edit(proposal.name, (p) => (moves.length ? { ...rebase(p, proposal), labels: movedLabels(labels, moves) } : rebase(p, proposal))));
    return true;
  }
}
