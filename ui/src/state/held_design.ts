// The open project's design as the back end holds it: the page keeps only its summary and a handle,
// and reads rows through windows (state/row_windows.ts). One design is asked per change of the
// system or of the keyway table, the newest winning; a change of the labels alone is sent after a
// pause, not per edit, and does not design anew. When the back end no longer holds the design
// (other projects were opened since, or the keyway table changed), it is asked for again, once per
// handle.
import { Store, whenSettled } from './store';
import { api, isError, isStaleHandle, type DesignSummary, type Label, type Project, type System } from '../api/api';
import { followOpenProject } from './follow_project';
import { NewestWins } from './newest';
import { countMark, markFirstTime } from './marks';

export interface HeldDesignState {
  /** The summary of the open project's design, or null while none has come back. */
  summary: DesignSummary | null;
  /** The back end's error text when the newest system could not be designed or its labels taken. */
  error: string | null;
  /** True while the summary shown is not that of the newest system. */
  building: boolean;
  /** Changes with every summary and every change of the labels the back end took: rows read
   *  before it may be out of date (row windows take it as their revision). */
  revision: number;
}

export const heldDesignStore = new Store<HeldDesignState>({ summary: null, error: null, building: false, revision: 0 });

/** The document name a project without a file holds its design under (file names end in .json). */
export const UNSAVED_DOCUMENT = 'unsaved project';
/** How long the labels must rest before the back end is given them. */
export const LABELS_PAUSE_MS = 300;

type Labels = Record<string, Label>;
interface Wanted { document: string; system: System; labels: Labels | undefined }

/** The name the back end holds `project`'s design under: its file, or one name for the unsaved one. */
export function documentName(project: Project): string {
  return typeof project.file === 'string' && project.file !== '' ? project.file : UNSAVED_DOCUMENT;
}

let wanted: Wanted | null = null;
/** The system the summary shown was designed from. */
let shownSystem: System | null = null;
/** The labels the held design reads (sent with its design or by design_labels). */
let heldLabels: Labels | undefined;
let labelsTimer: ReturnType<typeof setTimeout> | null = null;

const designs = new NewestWins((w: Wanted) => api.design(w.document, w.system, w.labels), true);
const labelCalls = new NewestWins(([handle, labels]: [string, Labels]) => api.designLabels(handle, labels));

function stopLabels(): void {
  if (labelsTimer !== null) clearTimeout(labelsTimer);
  labelsTimer = null;
  labelCalls.drop();
}

function bump(patch: Partial<HeldDesignState>): void {
  heldDesignStore.set({ ...patch, revision: heldDesignStore.get().revision + 1 });
}

/** A design (or the error of one) came back: tests and figures wait on these marks. */
function showDesign(patch: Partial<HeldDesignState>): void {
  bump({ ...patch, building: false });
  countMark('designs');
  markFirstTime('firstDesignAt');
}

function askDesign(): void {
  if (!wanted) return;
  stopLabels();
  const asked = wanted;
  heldDesignStore.set({ building: true });
  void designs.ask(asked).then((designed) => {
    if (!designed) return;
    const answer = designed.answer;
    if (isError(answer)) showDesign({ summary: null, error: answer.error });
    else if ('cancelled' in answer) showDesign({ summary: null, error: 'cancelled' });
    else {
      heldLabels = asked.labels;
      shownSystem = asked.system;
      showDesign({ summary: answer, error: null });
      if (wanted && wanted.labels !== heldLabels) labelsLater();
    }
  });
}

function labelsLater(): void {
  if (labelsTimer !== null) clearTimeout(labelsTimer);
  labelsTimer = setTimeout(sendLabels, LABELS_PAUSE_MS);
}

function sendLabels(): void {
  labelsTimer = null;
  const { summary, building } = heldDesignStore.get();
  // A design under way carries labels of its own; its answer sends the newer ones after it.
  if (!wanted || !summary || building || wanted.labels === heldLabels) return;
  const labels = wanted.labels;
  const handle = summary.handle;
  void labelCalls.ask([handle, labels ?? {}]).then((taken) => {
    if (!taken) return;
    const answer = taken.answer;
    if (isStaleHandle(answer)) askAgain(handle);
    else if (isError(answer)) heldDesignStore.set({ error: answer.error });
    else if (!('cancelled' in answer)) {
      heldLabels = labels;
      bump({ error: null });
    }
  });
}

/** The back end no longer holds the design `handle`: asks for it again, when it is still the one
 *  shown and no design is under way. So a handle is asked again once, however many windows it
 *  refused: the first refusal starts a design, and its answer brings another handle. */
export function askAgain(handle: string): void {
  const { summary, building } = heldDesignStore.get();
  if (!wanted || building || !summary || summary.handle !== handle) return;
  askDesign();
}

/** The held design of `system` (the open project's, as it stands), once no design is under way;
 *  null when the newest design is of another system or could not be worked out. */
export function heldFor(system: System): Promise<DesignSummary | null> {
  return whenSettled(heldDesignStore, ({ summary, building }) => (building ? undefined : summary && shownSystem === system ? summary : null));
}

/** Holds the design of `project` (null lets it go). A new system, or `again` (the keyway table
 *  changed), asks for the design; new labels alone are sent after a pause. */
export function holdDesign(project: Project | null, again = false): void {
  if (!project) {
    wanted = null;
    heldLabels = undefined;
    stopLabels();
    designs.drop();
    heldDesignStore.set({ summary: null, error: null, building: false });
    return;
  }
  const next: Wanted = { document: documentName(project), system: project.system, labels: project.labels };
  const before = wanted;
  wanted = next;
  if (again || !before || before.system !== next.system) askDesign();
  else if (before.labels !== next.labels) labelsLater();
}

/** Keeps the held design in step with the open project and the keyway table. */
export function followHeldDesign(): () => void {
  return followOpenProject(holdDesign, () => wanted !== null);
}
