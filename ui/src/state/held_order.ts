// The key cutting order of the open project, made in the back end from its held design
// (state/held_design.ts): the back end keeps the order's lines with the design, the page gets the
// order's header, total and counts, and reads the lines in windows (`orderLineWindows`), never
// whole. One order is asked per document, design, settings (the preparer in the header) and keyway
// table: the Order view and the export dialog's MACS check share it. While the design of the
// project's system is being made the order waits for it; a design the back end let go is asked
// again, and the order after it.
import {
  api, isError, isOrderGone, isOtherSystem, isStaleHandle, type Answer, type HeldOrder, type OrderLine, type OrderLinesWindow,
  type Project, type Unordered,
} from '../api/api';
import { appStore } from './app';
import { askAgain, heldDesignStore, type HeldDesignState } from './held_design';
import { RowWindows } from './row_windows';

interface Asked { settings: unknown; keyways: unknown; handle: string | null; answer: Promise<Answer<HeldOrder>> }

const asked = new WeakMap<Project, Asked>();

/** How many times an order is asked again after its design changed under it. */
const TRIES = 3;

/** The held design once none is being made and `ready` holds (at once when it already does). */
function designWhen(ready: (s: HeldDesignState) => boolean): Promise<HeldDesignState> {
  return new Promise((resolve) => {
    const settled = () => { const s = heldDesignStore.get(); return !s.building && (s.summary !== null || s.error !== null) && ready(s); };
    if (settled()) { resolve(heldDesignStore.get()); return; }
    const stop = heldDesignStore.subscribe(() => {
      if (!settled()) return;
      stop();
      resolve(heldDesignStore.get());
    });
  });
}

async function makeOrder(project: Project): Promise<Answer<HeldOrder>> {
  let design = await designWhen(() => true);
  for (let tries = 0; ; tries += 1) {
    if (!design.summary) return { error: design.error ?? 'the keys of this system could not be worked out' };
    const handle = design.summary.handle;
    const answer = await api.designOrder(handle, project);
    if (!(isStaleHandle(answer) || isOtherSystem(answer)) || tries === TRIES) return answer;
    if (isStaleHandle(answer)) askAgain(handle);
    design = await designWhen((s) => s.summary?.handle !== handle);
  }
}

/** The order of `project` made from its held design; `again` asks anew (the order the back end
 *  kept was replaced by another's). */
export function heldOrderOf(project: Project, again = false): Promise<Answer<HeldOrder>> {
  const { settings, keyways } = appStore.get();
  const held = heldDesignStore.get().summary;
  const known = asked.get(project);
  if (!again && known && known.settings === settings && known.keyways === keyways
    && (known.handle === null || known.handle === held?.handle)) return known.answer;
  const entry: Asked = { settings, keyways, handle: null, answer: makeOrder(project) };
  entry.answer = entry.answer.then((answer) => {
    // An error may pass (the design is made again): it is not kept.
    if (isError(answer)) { if (asked.get(project) === entry) asked.delete(project); } else if ('handle' in answer) entry.handle = answer.handle;
    return answer;
  });
  asked.set(project, entry);
  return entry.answer;
}

/** Which order's lines a window reads. */
export interface OrderLinesQuery { order: string }

/** Windows of the lines of an order kept with its design; `gone` hears that the back end keeps the
 *  order, or its design, no longer (the order must be asked again). */
export function orderLineWindows(gone: () => void): RowWindows<OrderLine, OrderLinesQuery, OrderLinesWindow> {
  return new RowWindows(async (handle, query, first, count) => {
    const answer = await api.designOrderLines(handle, { ...query, first, count });
    if (isOrderGone(answer) || isStaleHandle(answer)) gone();
    return answer;
  }, { onStale: askAgain });
}

/** Whether the order leaves off the system's key `id` of level `level`. */
export function leftOff(unordered: Unordered): (id: string, level: number) => boolean {
  const levels = new Set(unordered.levels);
  const except = new Set(unordered.except);
  const keys = new Set(unordered.keys);
  return (id, level) => keys.has(id) || (levels.has(level) && !except.has(id));
}
