// A small recorded system on keyway SC1 (five chambers, depths 0-9): GM at the top, masters A and B,
// A1-A3 and B1-B2 under them, chamber 4 progressed 0-3-6-9 with the top key at 6. B1 and B2 share
// the entry door "Entry B". Its bitting list (CSV) is the same system as an import reads it.
export const SC1_SURVEY = {
  keyway: 'SC1',
  keys: [
    { tag: 'GM', bitting: '35562', under: '' },
    { tag: 'A', bitting: '55562', under: 'GM' },
    { tag: 'B', bitting: '75562', under: 'GM' },
    { tag: 'A1', bitting: '55502', under: 'A' },
    { tag: 'A2', bitting: '55532', under: 'A' },
    { tag: 'A3', bitting: '55565', under: 'A' },
    { tag: 'B1', bitting: '75502', under: 'B' },
    { tag: 'B2', bitting: '75532', under: 'B' },
  ],
  locks: [
    { label: 'Store A', keys: ['A', 'GM'] },
    { label: '101', keys: ['A1', 'A', 'GM'] },
    { label: '102', keys: ['A2', 'A', 'GM'] },
    { label: '103', keys: ['A3', 'A', 'GM'] },
    { label: '201', keys: ['B1', 'B', 'GM'] },
    { label: 'Entry B', keys: ['B1', 'B', 'GM', 'B2'] },
    { label: '202', keys: ['B2', 'B', 'GM'] },
  ],
};

export const SC1_CSV = [
  'tag,bitting,under,door,notes,Room type',
  'GM,35562,,,,',
  'A,55562,GM,Store A,,store',
  'B,75562,GM,,,',
  'A1,55502,A,101,,office',
  'A2,55532,A,102,,office',
  'A3,55565,A,103,,office',
  'B1,75502,B,201; Entry B,,office',
  'B2,75532,B,202; Entry B,"spare ""2""",office',
].join('\n') + '\n';

/** The same list with the faults an import names by row and column: a short bitting (row 4), an
 *  `under` naming no key (row 5) and a repeated tag (row 6). */
export const SC1_BAD_CSV = [
  'tag,bitting,under,door',
  'GM,35562,,',
  'A,55562,GM,Store A',
  'A1,5550,A,101',
  'A2,55532,AX,102',
  'A1,55565,A,103',
].join('\n') + '\n';

export const SC1_PROJECT = {
  name: 'Survey test',
  system: { keyway: 'SC1', levels: 1, tmk: [3, 5, 5, 6, 2], chambers: [] },
  survey: SC1_SURVEY,
  labels: {}, existing: [], notes: '', prepared_by: '',
  file: 'Survey_test.json',
};

const DIGITS = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9];

/** System B as a bitting list: top key GM 24130; M<a> varies chamber 1, M<abc> chambers 2-3, and
 *  the change keys K<abcde> chambers 4-5, each given its own lock (no door column). */
export function systemBList() {
  const rows = ['tag,bitting,under', 'GM,24130,'];
  for (const a of DIGITS) rows.push(`M${a},${a}4130,GM`);
  for (const a of DIGITS) for (const b of DIGITS) for (const c of DIGITS) rows.push(`M${a}${b}${c},${a}${b}${c}30,M${a}`);
  for (const a of DIGITS) for (const b of DIGITS) for (const c of DIGITS) {
    for (const x of DIGITS) for (const y of DIGITS) rows.push(`K${a}${b}${c}${x}${y},${a}${b}${c}${x}${y},M${a}${b}${c}`);
  }
  return `${rows.join('\n')}\n`;
}
