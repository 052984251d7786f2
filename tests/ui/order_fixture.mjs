// A small project for the Order and export tests: KW1 (MACS 4), two levels, chamber 2 progressing
// through 7 and 5, so the change key cut 7 next to the TMK's 1 breaks MACS. Labels and existing
// keys cover the quantity readings that order a key and those that leave it off.
import { join } from 'node:path';
import { writeProjects } from './key_fixtures.mjs';

export const ORDER_PROJECT = {
  name: 'Order test',
  system: {
    keyway: 'KW1', levels: 2, tmk: [1, 3, 5, 2, 4],
    chambers: [{ role: 1, opts: [] }, { role: 2, opts: [7, 5, 6] }, { role: 1, opts: [] }, { role: 1, opts: [] }, { role: 1, opts: [] }],
    coding: { enabled: true, building: 'B', sep: '', tmk_code: '' },
  },
  labels: { TMK: { qty: '0', door: 'Office' }, 'CK 1': { qty: 2, door: 'Apt 1, bedroom', notes: 'spare "A"' } },
  existing: [
    { qty: '2', keyway: 'SC1', bitting: '12345', tag: 'E1', door: 'Shed', notes: '' },
    { qty: '', keyway: 'KW1', bitting: '11111', tag: 'E2', door: '', notes: '' },
    { qty: '+2', keyway: 'NOPE', bitting: '22222', tag: 'E3', door: '', notes: '' },
  ],
  order: { number: 'PO-7', date: '', supplier: 'Keys & Co', contact: '', needed_by: 'Friday', ship_to: 'Shop', notes: 'Deliver before noon' },
  notes: '',
  prepared_by: 'Ann',
  file: 'Order_test.json',
};

/** Puts the project in a work folder's data folder, so the program opens it at start. */
export function placeProject(work, project = ORDER_PROJECT) {
  writeProjects(join(work, 'data'), project);
}

/** Rows of a CSV text (quoted fields, doubled quotes, CR LF rows). */
export function parseCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; i += 1; } else if (c === '"') quoted = false; else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { row.push(field); field = ''; } else if (c === '\r' && text[i + 1] === '\n') {
      row.push(field); rows.push(row); row = []; field = ''; i += 1;
    } else field += c;
  }
  if (field !== '' || row.length > 0) { row.push(field); rows.push(row); }
  return rows;
}

/** The order preview's rows as the page shows them: one list of cell texts per line. */
export function previewRows(page) {
  return page.$$eval('[role="table"][aria-label="Order lines"] .vtable-body [role="row"]',
    (rows) => rows.map((r) => [...r.querySelectorAll('[role="cell"]')].map((c) => c.textContent.trim())));
}
