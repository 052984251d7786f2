// The records that cross the bridge, as the back end sends them. Member names are the back end's
// own; members the page does not read are left out of these types but kept in the objects.

/** A failure the back end turned into an answer: "<kind>: <message>". */
export interface ErrorResult { error: string }
/** The user closed a file dialog without choosing. */
export interface CancelledResult { cancelled: true }
/** What every wrapped call resolves to: the answer, an error object or the cancelled result. */
export type Answer<T> = T | ErrorResult | CancelledResult;

export interface ChamberSetting { role?: number | string; opts?: Array<number | string | null> }
export interface Coding { enabled?: unknown; building?: string; sep?: string; tmk_code?: string }

export interface System {
  keyway?: string;
  keyway_name?: string;
  pins?: number | null;
  dmin?: number | null;
  dmax?: number | null;
  macs?: number | null;
  levels: number | string;
  tmk: number[];
  chambers: ChamberSetting[];
  coding?: Coding | null;
  [member: string]: unknown;
}

export interface Label { door?: string; issued_to?: string; date?: string; notes?: string; qty?: number | string }
export interface ExistingKey { qty?: number | string; keyway?: string; bitting?: string; tag?: string; door?: string; notes?: string }
export interface Order {
  number?: string; date?: string; supplier?: string; contact?: string; needed_by?: string; ship_to?: string; notes?: string;
}

/** The open project: the whole document, handed back whole to save, lock, copy and export. */
export interface Project {
  name?: string;
  system: System;
  labels?: Record<string, Label>;
  existing?: ExistingKey[];
  order?: Order;
  /** Quantity ordered of a key with none of its own, by level number as decimal text ("1" = TMK). */
  qty_defaults?: Record<string, unknown>;
  notes?: string;
  prepared_by?: string;
  locked?: boolean;
  locked_at?: string;
  created?: string;
  modified?: string;
  file?: string;
  [member: string]: unknown;
}

export interface KeywayRecord {
  name: string; label: string; blank?: string; pins: number; dmin: number; dmax: number; macs: number;
  root0: number; inc: number; first: number; space: number; verified?: boolean; note: string; sfic?: boolean;
  [member: string]: unknown;
}
export type KeywayTable = Record<string, KeywayRecord>;
/** What keyway_defaults answers: the keyway a system that names none goes by, and the record the
 *  back end gives a custom keyway (a system whose keyway is not in the table) before the system's
 *  own name and numbers. */
export interface KeywayDefaults { default: string; custom: KeywayRecord }

export interface KeyNode {
  id: string; level: number; cuts: number[]; bitting: string; macs: string; parent: string | null;
  parent_code: string; path: number[]; code: string; kind: 'TMK' | 'Master' | 'Change'; opens: string[];
}
export interface SetupRow { chamber: number; ok: boolean; msg: string }
export interface ChamberStack { bottom: number; wafers: number[]; depths: number[] }
export interface Cylinder {
  label: string; sub: string; chambers: ChamberStack[]; phantom: number; opens: string;
  kind: 'room' | 'door'; takes: number; rows: number;
}
export interface PinKit {
  cylinders: number; change_cylinders: number; door_cylinders: number; chambers: number; top_pins: number;
  springs: number; bottoms: Array<{ depth: number; count: number }>;
  masters: Array<{ steps: number; inches: number; count: number }>; master_total: number; inc: number;
}
export interface PlanResult { chambers: Array<{ role: number; opts: number[] }>; notes: string[]; caps: number[] }

export interface ProjectEntry {
  file: string; name: unknown; modified: string; levels: unknown; keyway: unknown; tmk: string;
}
/** A project file the list could not read: its name, and why when the back end says. */
export type SkippedEntry = string | { file?: string; name?: string; reason?: string; error?: string };
export interface ProjectList { projects: ProjectEntry[]; skipped?: SkippedEntry[] }

export interface ModeColours { accent: string; accent_ink: string; accent_soft: string; side: string }
export interface AppTheme { id: string; name: string; light: ModeColours; dark: ModeColours }
export interface ThemeCatalogue {
  app: AppTheme[]; print: Array<{ id: string; name: string; accent: string; head: string; master: string }>;
  default_app: string; default_print: string;
}
export type Mode = 'system' | 'light' | 'dark';
export interface Settings {
  business: { name: string; address: string; phone: string; email: string; website: string };
  prepared_by: string;
  theme: { app: string; mode: Mode; print: string };
  last_view: string;
  last_project: string;
}
export interface SettingsInfo {
  settings: Settings; file: string; app: string; version: string; data_dir: string; program_dir: string;
  themes: ThemeCatalogue;
}

export interface Saved { file: string; modified: string; dir: string }

/** One line of the key cutting order, as the back end's order-line builder makes it. */
export interface OrderLine {
  qty: number; keyway: string; blank: string; bitting: string; stamp: string; what: string; note: string; macs: string; id: string;
}
/** What order_preview answers: the order's lines, its header pairs ([label, value]) and the total quantity. */
/** One print-out as the back end's table of export kinds has it: its menu label, dialog title and
 *  file extension, the sections it always carries and those the user picks from, whether it is an
 *  order of keys, and whether it is opened once written. */
export interface ExportKind {
  kind: string; label: string; title: string; extension: string;
  fixed: string[]; choices: string[]; order: boolean; opened: boolean;
}
/** One entry of a menu: a separator, or an item with its command (none for "Exit", which the window
 *  does itself) and, where it has one, its shortcut ("Ctrl+S"; Ctrl is the Command key on a Mac). */
export interface MenuItem { separator?: true; label?: string; command?: string | null; shortcut?: string }
/** The window's menu bar, menu by menu, as the back end's table gives it. */
export type MenuBar = Array<{ title: string; items: MenuItem[] }>;
export interface OrderPreview { lines: OrderLine[]; header: Array<[string, string]>; total: number }
/** One lock in an audit: the bittings that turn it, how many keys of the system do, the keys that
 *  turn it though it was not pinned for them, and how many bittings that are no key turn it. */
export interface AuditLock {
  label: string; kind: 'room' | 'door'; operating: number; keys: number; unplanned: string[]; incidental: number;
}
export interface IncidentalMaster { bitting: string; locks: number; labels: string[] }
/** An audit of a held design as design_audit answers it: the locks are counted (read them through
 *  design_audit_locks windows) and every list that grows with the system is cut to its first few,
 *  with how many there are. */
export interface HeldAudit {
  handle: string;
  locks: number;
  interchange: number;
  incidental_masters: { count: number; top: IncidentalMaster[] };
  /** The keys that turn locks not pinned for them, in the order the locks first name them. */
  faulty_keys: { count: number; first: Array<{ key: string; locks: string[]; locks_count: number }> };
  cut_down: { count: number; first: CutDownRisk[]; worst: CutDownRisk | null };
  existing: Array<{ index: number; tag: string; bitting: string; opens: string[]; opens_count: number }>;
}
/** A key that can be filed down into the keys `to` (the first few of `to_count`). */
export interface CutDownRisk { key: string; to: string[]; to_count: number }
/** A lock of a kept audit as a window gives it: its number in lock order, and the first few of the
 *  keys not pinned for it with how many there are. */
export interface AuditLockRow extends AuditLock { lock: number; unplanned_count: number }
export type AuditSort = 'order' | 'incidental' | 'unplanned' | 'operating';
/** A lost key in a held design: its cuts, the key cut so, how many locks it turns and how many of
 *  them were pinned for it (read the locks through design_opens_locks windows). */
export interface HeldOpens { handle: string; cuts: number[]; key: string | null; locks: number; own: number }
/** A lock a lost key turns: its label, whether it is a room or an entry door, and whether it was
 *  pinned for that key. */
export interface OpensLock { label: string; kind: 'room' | 'door'; designed: boolean }

/** A key as a window of a held design gives it: its record as build writes it, with `opens` cut to
 *  its first few keys, then how many it opens, its place in the node list and how many keys stand
 *  directly beneath it. */
export interface KeyRow extends KeyNode { opens_count: number; index: number; children: number }
/** A lock as a window gives it: its cylinder, whether it is an entry door, its place in its list
 *  (the doors' or the room cylinders') and the index, id and path of its key (a room's change key,
 *  a door's group master). */
export interface LockRow { lock: Cylinder; door: boolean; index: number; key: number; key_id: string; key_path: number[] }
/** How many cylinders hold `wafers` master wafers in their fullest chamber, how many of those are
 *  entry doors, and the first of them (entry doors first) with that chamber, numbered from 1. */
export interface WaferCount { wafers: number; cylinders: number; doors: number; label: string; chamber: number }
/** What design answers: build's members without its lists, the numbers of keys, room cylinders and
 *  entry doors, how many keys break MACS, the top master's row, the rows of the first keys beneath
 *  it and of the stamp-code preview's keys, under a handle that names this design in every later call. */
export interface DesignSummary {
  handle: string; document: string;
  spec: KeywayRecord; levels: number; counts: Record<string, number>; warnings: string[]; setup: SetupRow[];
  tmk_bitting: string; options: number[][]; kit: PinKit;
  keys: number; cylinders: number; doors: number; macs_breaks: number;
  /** Per number of master wafers in a fullest chamber (1 or more, ascending), the cylinders at it. */
  wafers: WaferCount[];
  top: KeyRow[];
  /** The first keys (up to 60) directly beneath the top master. */
  top_children: KeyRow[];
  /** The top master, the first master (more than two levels), the first and the last change key. */
  samples: KeyRow[];
}
/** What design_labels answers: how many keys the held labels name. */
export interface LabelsTaken { handle: string; labelled: number }
/** A window of rows: how many rows the query keeps in all, and those from `first` on. */
export interface RowWindow<R> { handle: string; matches: number; first: number; rows: R[] }
/** A window of locks: entry doors come first; `doors` is how many of the matches are doors. */
export interface LockWindow extends RowWindow<LockRow> { doors: number }
/** A window of keys; with the query's `find`, where that key stands among the matches (-1: not kept). */
export interface KeyWindow extends RowWindow<KeyRow> { found?: number }
/** The system's keys an order leaves off: every key of `levels` (their default quantity orders
 *  none) except those in `except`, and the keys in `keys`. */
export interface Unordered { levels: number[]; except: string[]; keys: string[] }
/** What design_order answers: the order made from the held design, its lines kept there under the
 *  name `order` and counted here; how many lines break MACS and the first of them. */
export interface HeldOrder {
  handle: string; order: string; lines: number; header: Array<[string, string]>; total: number;
  macs_breaks: number; macs_lines: OrderLine[]; unordered: Unordered;
}
/** A window of an order's kept lines. */
export interface OrderLinesWindow extends RowWindow<OrderLine> { order: string }
/** Which rows a window holds; both may be left out (from 0, 100 rows). */
export interface WindowRange { first?: number; count?: number }
/** The orders of the keys the back end knows. */
export type KeyOrder = 'key' | 'stamp' | 'bitting' | 'door' | 'holder' | 'date';
/** Which locks a window keeps: those of the keys or labels that hold the filter's text, or with
 *  `opened` those that some key holding it opens. */
export interface LockQuery { filter?: string; opened?: boolean }
/** Which keys a window keeps, and in which order. */
export interface KeyQuery {
  filter?: string;
  sort?: KeyOrder; descending?: boolean; macs_only?: boolean;
  /** A key's index: the window then says where that key stands among the matches (`found`). */
  find?: number;
}
/** What is stamped and cut on a key, as the user reads it. */
export interface KeyFace { id: string; code: string; bitting: string }
/** What label_moves answers: the labelled keys whose id or stamp a change of the system changes
 *  (`to` their new face) or that leave it (`to` null; with only an id, a label kept under an id
 *  that was no key, on which a moved label lands), in the order of the keys; and why the changed
 *  system cannot be worked out, when it cannot (then every labelled key leaves it). */
export interface LabelMoves { handle: string; moves: Array<{ from: KeyFace; to: KeyFace | null }>; problem: string | null }
