// The last design result of the open project's system. Every change of the system asks for a new
// one at once; while one build runs, further changes wait and only the newest of them is sent when
// it ends. An answer for a system that has changed since is dropped, so a stale design is never
// shown (and a 100,000-key system typed at is built once per pause, not once per key).
import { Store } from './store';
import { api, isError, type DesignResult, type System } from '../api/api';
import { projectStore } from './project';
import { appStore } from './app';
import { NewestWins } from './newest';
import { mark, markFirstTime } from './marks';

export interface DesignState {
  /** The design of the open project's system, or null while none has come back. Held once: never copied. */
  design: DesignResult | null;
  /** The error object's text when the newest system could not be built. */
  error: string | null;
  /** True while the design shown is not that of the newest system. */
  building: boolean;
  /** How many designs have been shown since start (tests and figures wait on it). */
  shown: number;
}

export const designStore = new Store<DesignState>({ design: null, error: null, building: false, shown: 0 });

let wanted: System | null = null;
const builds = new NewestWins((system: System) => api.build(system), true);

function show(patch: Partial<DesignState>): void {
  const shown = designStore.get().shown + 1;
  mark('designs', shown);
  markFirstTime('firstDesignAt');
  designStore.set({ ...patch, building: false, shown });
}

/** Asks for the design of `system` (null clears it); `again` builds the same system anew (the
 *  keyway table changed). */
export function rebuild(system: System | null, again = false): void {
  if (system === wanted && !again) return;
  wanted = system;
  if (!system) {
    builds.drop();
    designStore.set({ design: null, error: null, building: false });
    return;
  }
  designStore.set({ building: true });
  void builds.ask(system).then((built) => {
    if (!built) return;
    const result = built.answer;
    if (isError(result)) show({ design: null, error: result.error });
    else if ('cancelled' in result) show({ design: null, error: 'cancelled' });
    else show({ design: result, error: null });
  });
}

/** Keeps the design in step with the open project and the keyway table. */
export function followProject(): void {
  let keyways = appStore.get().keyways;
  projectStore.subscribe(() => {
    const p = projectStore.get().project;
    rebuild(p ? p.system : null);
  });
  appStore.subscribe(() => {
    const k = appStore.get().keyways;
    if (k === keyways) return;
    keyways = k;
    if (wanted) rebuild(wanted, true);
  });
}

/** The design state once the design shown is that of the open project's system (at once when it is). */
export function settledDesign(): Promise<DesignState> {
  return new Promise((resolve) => {
    if (!designStore.get().building) { resolve(designStore.get()); return; }
    const stop = designStore.subscribe(() => {
      if (designStore.get().building) return;
      stop();
      resolve(designStore.get());
    });
  });
}
