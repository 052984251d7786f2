// The typed wrapper of the window's bridge object Api: one function per operation. Every function
// resolves, never rejects: a failure no guard caught (the window rejects the call) becomes the same
// error object a guarded failure gives, so callers handle one shape. Calls run one at a time, in
// the order made (the window queues them); the wrapper only tracks which are pending, for the busy
// indicator.
import type {
  Answer, CancelledResult, DesignSummary, ErrorResult, ExportKind, KeyQuery, KeyWindow,
  HeldOrder, KeywayDefaults, KeywayTable, Label, LabelMoves, LabelsTaken, LockQuery, LockWindow, MenuBar, OrderLinesWindow, OrderPreview, PlanResult,
  Project, ProjectList, Saved, Settings, SettingsInfo, System, WindowRange,
  AuditLockRow, AuditSort, HeldAudit, HeldOpens, OpensLock, RowWindow,
} from './types';
import type {
  ExpandAsk, HeldSurvey, HeldSurveyKey, HeldSurveyLock, SurveyExpansion, SurveyFilter, SurveyImport, SurveyKeyway,
} from './survey_types';

export * from './types';
export * from './survey_types';

interface Bridge { call(op: string, args: unknown[]): Promise<unknown> }
declare global { interface Window { Api?: Bridge } }

/** A call that is still running: what it does, in words for the busy indicator. */
export interface Pending { id: number; what: string; since: number; blocking: boolean }

let nextId = 1;
const pending = new Map<number, Pending>();
const listeners = new Set<() => void>();

/** Calls now running (oldest first). */
export function pendingCalls(): Pending[] { return [...pending.values()]; }
/** Hears every start and end of a call; returns the function that stops listening. */
export function onPending(listener: () => void): () => void {
  listeners.add(listener);
  return () => { listeners.delete(listener); };
}
function changed() { listeners.forEach((l) => l()); }

export function isError(value: unknown): value is ErrorResult {
  return typeof value === 'object' && value !== null && typeof (value as ErrorResult).error === 'string';
}
export function isCancelled(value: unknown): value is CancelledResult {
  return typeof value === 'object' && value !== null && (value as CancelledResult).cancelled === true;
}

/** Calls one operation. `what` names the work for the busy indicator ("Saving the project");
 *  `blocking` calls keep the user from starting other edits until they answer; reads that change
 *  nothing (a design, the list, the settings) do not, so they never hold the page while a big
 *  build ahead of them in the queue runs. */
/** True for the back end's refusal of a handle whose design it no longer holds (the system changed,
 *  other projects were opened, or the keyway table changed): the design must be asked for again. */
export function isStaleHandle(value: unknown): boolean {
  return isError(value) && value.error.startsWith('KeyError: the design ') && value.error.includes(' is not held any more');
}

/** True for the back end's refusal of a handle whose recorded system it no longer holds (the record
 *  changed, or other records were held since): the record must be held again. */
export function isStaleSurvey(value: unknown): boolean {
  return isError(value) && value.error.startsWith('KeyError: the recorded system ') && value.error.includes(' is not held any more');
}

/** True for the back end's refusal of a window of an order it does not keep (none was asked for the
 *  design, or a newer one replaced it): the order must be asked for again. */
export function isOrderGone(value: unknown): boolean {
  return isError(value) && value.error.startsWith('KeyError: no order ');
}

/** True for the back end's refusal of an order whose project's system is not the held design's yet:
 *  the order is asked again once the design of that system is made. */
export function isOtherSystem(value: unknown): boolean {
  return isError(value) && value.error.startsWith("ValueError: the project's system is not the one the design ");
}

/** True for the back end's answer that nothing of the kind asked (an audit, a lost key) is kept with
 *  the design: it must be worked out again. */
export function isNothingKept(value: unknown): boolean {
  return isError(value) && value.error.startsWith('KeyError: no ') && value.error.includes(' is kept: ask for it first');
}

export async function call<T>(op: string, args: unknown[], what: string, blocking = true): Promise<Answer<T>> {
  const bridge = window.Api;
  if (!bridge) return { error: 'BridgeError: the window gave this page no bridge to the back end' };
  const id = nextId++;
  pending.set(id, { id, what, since: performance.now(), blocking });
  changed();
  try {
    const value = await bridge.call(op, args);
    if (value === null || value === undefined) return { error: `BridgeError: ${op} gave no answer` };
    return value as Answer<T>;
  } catch (e) {
    const text = e instanceof Error ? e.message : String(e);
    return { error: text.includes(': ') ? text : `BridgeError: ${text}` };
  } finally {
    pending.delete(id);
    changed();
  }
}

export const api = {
  keyways: () => call<{ keyways: KeywayTable; step: number; file: string; problem?: string | null }>('keyways', [], 'Reading the keyway table', false),
  keywayDefaults: () => call<KeywayDefaults>('keyway_defaults', [], 'Reading the keyway defaults', false),
  getSettings: () => call<SettingsInfo>('get_settings', [], 'Reading the settings', false),
  saveSettings: (s: Settings) => call<{ settings: Settings; file: string }>('save_settings', [s], 'Saving the settings'),
  setLastView: (view: string) => call<{ ok: true }>('set_last_view', [view], 'Recording the view', false),
  /** Not blocking: the design rebuilds while the user keeps editing; the newest answer wins. */
  /** The design of `system` held in the back end for the project document named `document`: its
   *  summary, under a handle the row windows name. Not blocking, like build. */
  design: (document: string, system: System, labels?: Record<string, Label>) =>
    call<DesignSummary>('design', labels === undefined ? [document, system] : [document, system, labels], 'Working out the keys', false),
  designLabels: (handle: string, labels: Record<string, Label>) =>
    call<LabelsTaken>('design_labels', [handle, labels], 'Reading the labels', false),
  designKeys: (handle: string, query: KeyQuery & WindowRange) =>
    call<KeyWindow>('design_keys', [handle, query], 'Reading the keys', false),
  designLocks: (handle: string, query: LockQuery & WindowRange) =>
    call<LockWindow>('design_locks', [handle, query], 'Reading the locks', false),
  /** The keys directly beneath key number `key` (0 is the top master). */
  designChildren: (handle: string, key: number, query: WindowRange) =>
    call<KeyWindow>('design_children', [handle, key, query], 'Reading the keys beneath a key', false),
  /** The order of `project` made from the design `handle`, its lines kept there for windows. */
  designOrder: (handle: string, project: Project) => call<HeldOrder>('design_order', [handle, project], 'Reading the order', false),
  /** A window of the lines of the order named `order` kept with the design `handle`. */
  designOrderLines: (handle: string, query: { order: string } & WindowRange) =>
    call<OrderLinesWindow>('design_order_lines', [handle, query], 'Reading the order lines', false),
  /** Audits the held design `handle` (the system of `project`, whose existing keys are checked too)
   *  and keeps the result with it. */
  designAudit: (handle: string, project: Project) =>
    call<HeldAudit>('design_audit', [handle, project], 'Auditing the key system', false),
  designAuditLocks: (handle: string, query: { sort: AuditSort } & WindowRange) =>
    call<RowWindow<AuditLockRow>>('design_audit_locks', [handle, query], 'Reading the audit of the locks', false),
  designOpens: (handle: string, project: Project, bitting: string) =>
    call<HeldOpens>('design_opens', [handle, project, bitting], 'Finding the locks a key turns', false),
  designOpensLocks: (handle: string, query: WindowRange) =>
    call<RowWindow<OpensLock>>('design_opens_locks', [handle, query], 'Reading the locks a key turns', false),
  /** The labelled keys of the design `handle` a change to `system` gives another id or stamp or takes out. */
  labelMoves: (handle: string, system: System, labels: Record<string, Label>) =>
    call<LabelMoves>('label_moves', [handle, system, labels], 'Comparing the keys of the changed system', false),
  blade: (keyway: string, cuts: number[]) => call<{ svg: string; spec?: unknown }>('blade', [keyway, cuts], 'Drawing the blade', false),
  autoPlan: (system: System, wanted: Record<string, number>) =>
    call<PlanResult>('auto_plan', [system, wanted], 'Planning the system'),
  listProjects: () => call<ProjectList>('list_projects', [], 'Reading the project list', false),
  loadProject: (file: string) => call<{ project: Project }>('load_project', [file], 'Opening the project'),
  openLast: () => call<{ project: Project | null }>('open_last', [], 'Opening the last project'),
  setLocked: (project: Project, locked: boolean) =>
    call<Saved>('set_locked', [project, locked], locked ? 'Locking the project' : 'Unlocking the project'),
  saveProject: (project: Project) => call<Saved>('save_project', [project], 'Saving the project'),
  deleteProject: (file: string) => call<{ ok: true }>('delete_project', [file], 'Deleting the project'),
  importProject: () => call<{ project: Project; path: string }>('import_project', [], 'Importing a project'),
  saveProjectCopy: (project: Project) => call<{ path: string }>('save_project_copy', [project], 'Saving a copy'),
  backup: () => call<{ path: string; projects: number }>('backup', [], 'Backing up all projects'),
  restore: () => call<{ projects: number; keyways: KeywayTable; problem?: string | null }>('restore', [], 'Restoring from the backup'),
  export: (project: Project, kind: string, opts?: Record<string, unknown>) =>
    call<{ path: string }>('export', opts === undefined ? [project, kind] : [project, kind, opts], 'Writing the print-out'),
  exportKinds: () => call<ExportKind[]>('export_kinds', [], 'Reading the print-outs', false),
  menu: () => call<MenuBar>('menu', [], 'Reading the menu', false),
  /** Not blocking: the preview follows the user's edits; the newest answer wins. */
  orderPreview: (project: Project) => call<OrderPreview>('order_preview', [project], 'Reading the order', false),
  reveal: (path?: string) => call<{ ok: true }>('reveal', path === undefined ? [] : [path], 'Opening the folder'),
  saveCsv: (text: string) => call<string>('save_csv', [text], 'Saving the decoder log'),
  saveKeyways: (table: KeywayTable) => call<{ keyways: KeywayTable; file: string }>('save_keyways', [table], 'Saving the keyway table'),
  getLayout: () => call<{ layout: Record<string, unknown> }>('get_layout', [], 'Reading the table layouts', false),
  setLayout: (table: string, layout: unknown) => call<{ ok: true }>('set_layout', [table, layout], 'Keeping the table layout', false),
  /** Asks for a bitting list (or a machine list) and reads it on `keyway`: the record, or the
   *  problems that kept it from being read. */
  surveyImport: (keyway: SurveyKeyway) => call<SurveyImport>('survey_import', [keyway], 'Reading the bitting list'),
  /** Reads the recorded system of `project` and holds it for the document named `document`: its
   *  summary, under a handle the row windows name (not blocking: edits go on). */
  surveyHeld: (document: string, project: Project) =>
    call<HeldSurvey>('survey_held', [document, project], 'Reading the recorded system', false),
  surveyHeldKeys: (handle: string, query: SurveyFilter & WindowRange) =>
    call<RowWindow<HeldSurveyKey>>('survey_held_keys', [handle, query], 'Reading the recorded keys', false),
  surveyHeldLocks: (handle: string, query: SurveyFilter & WindowRange) =>
    call<RowWindow<HeldSurveyLock>>('survey_held_locks', [handle, query], 'Reading the recorded locks', false),
  /** Audits the held record `handle` (each lock meant for the keys it lists; `project`'s existing
   *  keys checked too) and keeps the result with it. */
  surveyHeldAudit: (handle: string, project: Project) =>
    call<HeldAudit>('survey_held_audit', [handle, project], 'Auditing the recorded system', false),
  surveyHeldAuditLocks: (handle: string, query: { sort: AuditSort } & WindowRange) =>
    call<RowWindow<AuditLockRow>>('survey_held_audit_locks', [handle, query], 'Reading the audit of the recorded locks', false),
  surveyHeldOpens: (handle: string, bitting: string) =>
    call<HeldOpens>('survey_held_opens', [handle, bitting], 'Finding the recorded locks a key turns', false),
  surveyHeldOpensLocks: (handle: string, query: WindowRange) =>
    call<RowWindow<OpensLock>>('survey_held_opens_locks', [handle, query], 'Reading the recorded locks a key turns', false),
  surveyExpand: (project: Project, ask: ExpandAsk) =>
    call<SurveyExpansion>('survey_expand', [project, ask], 'Looking for keys to add', false),
  resetKeyways: () => call<{ keyways: KeywayTable }>('reset_keyways', [], 'Resetting the keyway table'),
};

/** An error object in plain words: what was being done, then the back end's text, kind kept. */
export function describeError(doing: string, result: ErrorResult): string {
  return `${doing} failed. ${result.error}`;
}
