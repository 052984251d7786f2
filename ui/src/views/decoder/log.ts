// The decoder's list of measured keys and its lines for the decoder log. The back end appends the
// text line for line as it gets it (adding a time stamp), so every field is quoted here when it
// needs it, and line breaks inside a field become blanks: they would split the row.
import type { Unit } from '../../state/decode';

export interface DecodedKey {
  uid: number;
  /** Keyway id the key was read against ('' for a custom keyway outside the table). */
  keyway: string;
  keywayName: string;
  bitting: string;
  unit: Unit;
  /** The readings as exact decimals, one per cut. */
  readings: string[];
  /** Numbers (from 1) of the cuts that were flagged. */
  flagged: number[];
  /** The open project's name and the key of it with this bitting ('' when none). */
  project: string;
  systemKey: string;
  tag: string;
  note: string;
  logged: boolean;
  ordered: boolean;
}

export const LOG_HEADER = 'keyway,keyway_name,bitting,unit,readings,flagged_cuts,project,system_key,tag,note';

const BREAKS = /[\n\r\v\f\x1c\x1d\x1e\x85\u2028\u2029]/g;

export function csvField(value: string): string {
  const flat = value.replace(BREAKS, ' ');
  return /[",]|^\s|\s$/.test(flat) ? `"${flat.replace(/"/g, '""')}"` : flat;
}

export function logLine(k: DecodedKey): string {
  return [k.keyway, k.keywayName, k.bitting, k.unit, k.readings.join(' '), k.flagged.join(' '), k.project, k.systemKey, k.tag, k.note]
    .map(csvField).join(',');
}

export function logText(keys: DecodedKey[]): string {
  return [LOG_HEADER, ...keys.map(logLine)].join('\n') + '\n';
}
