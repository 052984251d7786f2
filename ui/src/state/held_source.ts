// The audits and lost keys of a design and of a recorded system are asked of something the back end
// holds under a handle, and may let go. A held source says how to wait for it, how to tell the back
// end's refusal of a handle it let go, and how to hold it again; the asking is the same for both.
import { isNothingKept, type Answer, type Project } from '../api/api';

export interface HeldSource {
  /** The handle held for `project` as it stands, once nothing is under way; or why there is none. */
  held(project: Project): Promise<string | { error: string }>;
  /** Tells the back end's refusal of a handle it no longer holds. */
  isStale(answer: unknown): boolean;
  /** Holds again what the handle held, when it is still the one shown. */
  again(handle: string): void;
}

/** Asks `ask` of what `source` holds for `project`, once it is held; holds it again, and asks once
 *  more, when the back end let it go meanwhile. */
export async function askHeld<T>(source: HeldSource, project: Project, ask: (handle: string) => Promise<Answer<T>>): Promise<Answer<T>> {
  for (let tries = 0; ; tries += 1) {
    const held = await source.held(project);
    if (typeof held !== 'string') return held;
    const answer = await ask(held);
    if (!source.isStale(answer) || tries > 0) return answer;
    source.again(held);
  }
}

/** Whom a window refusal concerns: the handle's holding is gone (held again) or nothing is kept
 *  with it; either way `lost` hears the handle. */
export function heardLost(source: HeldSource, handle: string, answer: unknown, lost: (handle: string) => void): void {
  if (source.isStale(answer)) source.again(handle);
  if (source.isStale(answer) || isNothingKept(answer)) lost(handle);
}
