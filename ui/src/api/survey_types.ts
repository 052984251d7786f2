// The records of an existing system (a site survey) as they cross the bridge: the project's
// `survey` member as the user records it, and what the survey operations answer about it.
import type { ChamberStack, PinKit } from './types';

/** One recorded key: its stamp, its cuts as written, the tag of the key above ("" for the top key). */
export interface SurveyKey { tag: string; bitting: string; under: string; master?: boolean; notes?: string }
/** One pin stack of a lock as found: its bottom pin and the master wafers above it. */
export interface FoundChamber { bottom: number; wafers: number[] }
/** One recorded lock: its label and every key that must turn it (no masters implied). */
export interface SurveyLock { label: string; keys: string[]; chambers?: FoundChamber[] }
/** The `survey` member of a project: keyway members as a system description has them, then the keys
 *  and locks as found. */
export interface Survey {
  keyway: string; keyway_name?: string; pins?: number; dmin?: number; dmax?: number; macs?: number;
  keys: SurveyKey[];
  locks: SurveyLock[];
  [member: string]: unknown;
}
/** The keyway members a survey is read on. */
export interface SurveyKeyway { keyway: string; keyway_name?: string; pins?: number; dmin?: number; dmax?: number; macs?: number }

/** A bad cell of an imported list: its row (the header is row 1), its column as written, what is wrong. */
export interface ImportProblem { row: number; column: string; message: string }
/** What survey_import answers: the record (null when there are problems), the columns it did not
 *  read, whether the key tree was worked out (a machine list has none) and the file read. */
export interface SurveyImport {
  survey: Survey | null; problems: ImportProblem[]; ignored: string[]; inferred: boolean; path: string;
}

export type SurveyKind = 'TMK' | 'Master' | 'Change';
/** Something the record lacks: a lock listing no keys, a master with no keys under it, a key
 *  opening no lock. */
export interface IncompleteItem { what: string; name: string }
/** What an expansion asks for: `count` change keys under `under`, or with `master` a new master
 *  `tag` under `under` and the keys under it; `also` the recorded locks the new keys must turn too. */
export interface ExpandAsk { under: string; count: number; master?: boolean; tag?: string; also?: string[] }
export interface ProposedKey { tag: string; bitting: string; under: string }
export interface SurveyExpansion {
  under: string; master: ProposedKey | null; chambers: number[]; keys?: ProposedKey[];
  locks?: Array<{ label: string; keys: string[] }>; room: number | null; refused: string | null;
}

/** What survey_held answers: the record read and held in the back end under `handle`, counted. The
 *  page reads its rows through windows (survey_held_keys, survey_held_locks). `marked`: keys with a
 *  mark (MACS broken, a cut outside the depths, cut as an earlier key); `failing`: locks whose stacks
 *  do not turn every key they list. `incomplete` is the first 100 of `incomplete_count`. */
export interface HeldSurvey {
  handle: string; keys: number; locks: number; kit: PinKit;
  incomplete: IncompleteItem[]; incomplete_count: number; marked: number; failing: number;
}
/** A recorded key as a window of the held record gives it, in tree order: `index` its place in the
 *  record's `keys`, `depth` 0 for the top key. */
export interface HeldSurveyKey {
  index: number; depth: number; tag: string; bitting: string; under: string; kind: SurveyKind; level: number;
  macs: string; outside: number[]; same_as: string | null; notes: string; master: boolean;
}
/** A recorded lock as a window gives it, in record order: `keys` and `fails` are the first few tags
 *  (`keys_count`, `fails_count` all of them). */
export interface HeldSurveyLock {
  index: number; label: string; keys: string[]; keys_count: number; chambers: FoundChamber[] | null;
  pinned: ChamberStack[] | null; phantom: number; rows: number; fails: string[]; fails_count: number;
}
/** A window's filter: keys by stamp (any part, any case) or bitting (its start); locks by label
 *  (any part, any case) or a listed key's stamp (whole). */
export interface SurveyFilter { filter?: string }
