// The records of an existing system (a site survey) as they cross the bridge: the project's
// `survey` member as the user records it, and what the survey operations answer about it.
import type { ChamberStack, KeywayRecord, PinKit } from './types';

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
/** A recorded key as survey_build reads it. `outside`: chambers (1-based) cut outside the keyway's
 *  depths; `same_as`: the first earlier key cut the same. */
export interface BuiltKey {
  tag: string; level: number; kind: SurveyKind; under: string; cuts: number[]; bitting: string; macs: string;
  outside: number[]; same_as: string | null;
}
/** A recorded lock as survey_build reads it: its stacks as recorded (null: made from its keys' cuts),
 *  the stacks in effect (null for a lock with neither keys nor stacks), how many bittings turn it,
 *  and the listed keys its stacks do not turn. */
export interface BuiltLock {
  label: string; keys: string[]; chambers: FoundChamber[] | null; pinned: ChamberStack[] | null; phantom: number; rows: number;
  fails: string[];
}
export interface IncompleteItem { what: string; name: string }
export interface SurveyBuilt {
  spec: KeywayRecord; keys: BuiltKey[]; locks: BuiltLock[]; kit: PinKit; incomplete: IncompleteItem[];
}

/** An audit of the record, as `audit` answers for a generated system. */
export interface PlainAudit {
  locks: Array<{ label: string; kind: 'room' | 'door'; operating: number; keys: number; unplanned: string[]; incidental: number }>;
  interchange: number;
  incidental_masters: { count: number; top: Array<{ bitting: string; locks: number; labels: string[] }> };
  cut_down: Array<{ key: string; to: string[] }>;
  existing: Array<{ index: number; tag: string; bitting: string; opens: string[] }>;
}
/** The locks a bitting turns in the record, as `opens` answers. */
export interface PlainOpens { cuts: number[]; key: string | null; locks: Array<{ label: string; kind: 'room' | 'door'; designed: boolean }> }

/** What an expansion asks for: `count` change keys under `under`, or with `master` a new master
 *  `tag` under `under` and the keys under it; `also` the recorded locks the new keys must turn too. */
export interface ExpandAsk { under: string; count: number; master?: boolean; tag?: string; also?: string[] }
export interface ProposedKey { tag: string; bitting: string; under: string }
export interface SurveyExpansion {
  under: string; master: ProposedKey | null; chambers: number[]; keys?: ProposedKey[];
  locks?: Array<{ label: string; keys: string[] }>; room: number | null; refused: string | null;
}
