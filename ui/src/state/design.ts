// The last design result of the open project's system. Every change of the system asks for a new
// one after a short pause; answers come back in order, and only the answer to the newest request
// is shown, so a stale design never replaces a newer one.
import { Store } from './store';
import { api, isError, type DesignResult, type System } from '../api/api';
import { projectStore } from './project';
import { appStore } from './app';

export interface DesignState {
  /** The design of `system`, or null while none has come back. Held once: never copied. */
  design: DesignResult | null;
  /** The system the design belongs to. */
  system: System | null;
  /** The error object's text when the newest system could not be built. */
  error: string | null;
  /** True while a newer build than the one shown is pending. */
  building: boolean;
  /** How many designs have been shown since start (tests and figures wait on it). */
  shown: number;
}

export const designStore = new Store<DesignState>({ design: null, system: null, error: null, building: false, shown: 0 });

const PAUSE_MS = 150;
let asked = 0;
let timer: number | undefined;
let wanted: System | null = null;

async function run(system: System, ticket: number): Promise<void> {
  const result = await api.build(system);
  if (ticket !== asked) return; // a newer request is on its way
  const shown = designStore.get().shown + 1;
  document.documentElement.dataset.designs = String(shown);
  if (isError(result) || 'cancelled' in result) {
    designStore.set({ design: null, system, error: isError(result) ? result.error : 'cancelled', building: false, shown });
  } else {
    designStore.set({ design: result, system, error: null, building: false, shown });
  }
}

/** Asks for the design of `system` (null clears it). `now` skips the pause (a project just opened). */
export function rebuild(system: System | null, now = false): void {
  wanted = system;
  const ticket = ++asked;
  window.clearTimeout(timer);
  if (!system) {
    designStore.set({ design: null, system: null, error: null, building: false });
    return;
  }
  designStore.set({ building: true });
  if (now) void run(system, ticket);
  else timer = window.setTimeout(() => { void run(system, ticket); }, PAUSE_MS);
}

/** Keeps the design in step with the open project and the keyway table. */
export function followProject(): void {
  let keyways = appStore.get().keyways;
  let lastProjectFile: unknown = undefined;
  projectStore.subscribe(() => {
    const p = projectStore.get().project;
    const system = p ? p.system : null;
    if (system === wanted) return;
    const opened = !p || p.file !== lastProjectFile || designStore.get().design === null;
    lastProjectFile = p ? p.file : undefined;
    rebuild(system, opened);
  });
  appStore.subscribe(() => {
    const k = appStore.get().keyways;
    if (k === keyways) return;
    keyways = k;
    if (wanted) rebuild(wanted, true);
  });
}
