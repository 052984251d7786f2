// The Order view on the real window: quantities typed per key and for a whole level, the marks
// beside every quantity that leaves a key off the order, existing keys added and removed, and the
// preview of the order lines checked line for line against the machine list the export writes.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { cannotRun, noDialogHook, readProject, startTolvik, typeInto, workFolder } from './harness.mjs';
import { ORDER_PROJECT, placeProject, parseCsv, previewRows } from './order_fixture.mjs';
import { largeSystem, project, writeProjects } from './key_fixtures.mjs';

const qtyField = (id) => `input[data-key="${id}"]`;

/** The mark beside each key's quantity field: its text, or '' when the key is on the order. */
function marks(page) {
  return page.$$eval('.order-keys input[data-key]', (inputs) => Object.fromEntries(inputs.map((i) => {
    const mark = i.parentElement.querySelector('.qty-mark');
    return [i.dataset.key, mark ? mark.textContent : ''];
  })));
}

/** Waits for the preview of the project on screen with every line in sight read. */
async function currentPreview(page) {
  await page.waitForSelector('.order-preview[data-preview="current"]', { timeout: 20000 });
  await page.waitForFunction(() => ![...document.querySelectorAll('.order-preview [role="row"]')]
    .some((r) => r.textContent.includes('Loading…')), { timeout: 20000 });
}

test('quantities, marks, existing keys, and a preview that matches the written machine list', { skip: noDialogHook() }, async () => {
  const work = workFolder('order');
  placeProject(work);
  const app = await startTolvik('order', { work });
  try {
    const { page } = app;
    await page.click('#nav-order');
    await page.waitForSelector(qtyField('CK 2'));

    // Every reading of a quantity: blank orders once, digits (trimmed) order that many, anything
    // else leaves the key off and is marked beside its field.
    const typed = [['CK 2', '+2'], ['CK 3', '2.5'], ['CK 1', ' 3 ']];
    for (const [id, text] of typed) await typeInto(page, qtyField(id), text);
    await page.waitForFunction(() => document.querySelectorAll('.order-keys .qty-mark').length === 3, { timeout: 20000 });
    await currentPreview(page);
    const m = await marks(page);
    assert.deepEqual({ TMK: m.TMK, 'CK 1': m['CK 1'], 'CK 2': m['CK 2'], 'CK 3': m['CK 3'] },
      { TMK: 'not ordered', 'CK 1': '', 'CK 2': 'not ordered', 'CK 3': 'not ordered' });
    assert.ok(await page.$('#unsaved'), 'an edited quantity marks the project unsaved');

    // Existing keys: only a whole number of 1 or more orders one; a blank quantity is marked too.
    const existingMarks = () => page.$$eval('.existing-table tbody tr', (rows) => rows.map((r) => r.querySelector('.qty-mark')?.textContent ?? ''));
    assert.deepEqual(await existingMarks(), ['', 'no quantity: not ordered', 'not ordered']);
    const rowCount = (n) => page.waitForFunction((k) => document.querySelectorAll('.existing-table tbody tr').length === k, {}, n);
    await page.click('button[aria-label="Duplicate existing key 1"]');
    await rowCount(4);
    await page.click('button[aria-label="Remove existing key 3"]'); // the blank one, now third
    await rowCount(3);
    await page.click('#existing-add');
    await rowCount(4);
    await typeInto(page, 'input[aria-label="Bitting of existing key 4"]', '33333');
    await typeInto(page, 'input[aria-label="Tag of existing key 4"]', 'E4');
    await page.select('select[aria-label="Keyway of existing key 4"]', 'SC1');
    assert.deepEqual(await existingMarks(), ['', '', 'not ordered', '']);

    // Set a whole level at once: the change keys level to 1, then CK 3 back to 2.5.
    await page.select('#bulk-scope', '2');
    await typeInto(page, '#bulk-qty', '1');
    await page.click('#bulk-apply');
    await page.waitForFunction(() => document.querySelectorAll('.order-keys .qty-mark').length === 1, { timeout: 20000 });
    await typeInto(page, qtyField('CK 3'), '2.5');
    await page.waitForFunction(() => document.querySelectorAll('.order-keys .qty-mark').length === 2, { timeout: 20000 });
    await currentPreview(page);

    const shown = await previewRows(page);
    const ids = shown.map((r) => r[7]);
    assert.ok(!ids.includes('TMK') && !ids.includes('CK 3'), 'keys marked "not ordered" have no line');
    assert.deepEqual(ids.filter((id) => id.startsWith('E')), ['E1', 'E1', 'E4']);
    const total = shown.reduce((n, r) => n + Number(r[0]), 0);
    assert.match(await app.text('#order-total'), new RegExp(`^${total} keys in total on ${shown.length} lines`));
    assert.ok(shown.some((r) => r[6].includes('MACS')), 'the fixture has a key that breaks MACS');
    const badRows = await page.$$eval('[aria-label="Order lines"] .vtable-row.macs-bad', (r) => r.length);
    assert.equal(badRows, shown.filter((r) => r[6] !== 'ok').length);
    assert.deepEqual(await app.checkAccessibility(), []);
    await app.shot('order');

    // The machine list, written through the export dialog: the same lines in the same order.
    const csvPath = join(app.work, 'order.csv');
    await page.click('#export-order_csv');
    assert.equal(await app.dialogTitle(), 'Cutting machine list (CSV)');
    await page.waitForSelector('#export-macs');
    const warning = await app.text('#export-macs');
    assert.deepEqual(await app.checkAccessibility(), []);
    for (const r of shown.filter((x) => x[6] !== 'ok')) assert.ok(warning.includes(r[7]), `the warning names ${r[7]}`);
    assert.match(warning, /no MACS column/);
    app.answerDialogs(csvPath);
    await page.click('#export-go');
    await app.waitText('#export-path', /order\.csv$/);
    const rows = parseCsv(readFileSync(csvPath, 'utf8'));
    assert.deepEqual(rows[0], ['Stamp', 'Keyway', 'Blank', 'Bitting', 'Spaces', 'Depths', 'Qty', 'Door', 'Notes']);
    assert.equal(rows.length - 1, shown.length);
    shown.forEach((r, i) => {
      const [stamp, , blank, bitting, , , qty, door, note] = rows[i + 1];
      assert.deepEqual([qty, bitting, stamp, note, door], [r[0], r[2], r[3], r[5], ''], `line ${i + 1}`);
      assert.ok(r[1].endsWith(`(${blank || 'blank'})`), `line ${i + 1}: ${r[1]} has the blank ${blank}`);
    });
    await app.dialogButton('Close');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});

test('default quantities per level fill keys with none of their own; a bad one is refused beside its field; a large system', { skip: cannotRun() }, async () => {
  const work = workFolder('order-defaults');
  placeProject(work);
  const app = await startTolvik('order-defaults', { work });
  try {
    const { page } = app;
    await page.click('#nav-order');
    await page.waitForSelector(qtyField('CK 2'));
    assert.deepEqual(await page.$$eval('.level-default label', (l) => l.map((x) => x.textContent)), ['TMK', 'Change keys']);
    const quantities = async () => Object.fromEntries((await previewRows(page)).map((r) => [r[7], r[0]]));

    // The fixture's TMK orders none and CK 1 two of its own; CK 2 and CK 3 have no quantity.
    const cases = [
      // [default typed for the change keys, preview quantities, marks of CK 2 and CK 3]
      ['3', { 'CK 1': '2', 'CK 2': '3', 'CK 3': '3' }, ''],
      ['0', { 'CK 1': '2' }, 'not ordered: level default'],
      ['', { 'CK 1': '2', 'CK 2': '1', 'CK 3': '1' }, ''],
    ];
    for (const [typed, want, mark] of cases) {
      const before = await page.evaluate(() => document.documentElement.dataset.orderPreview);
      await typeInto(page, '#qty-default-2', typed);
      await page.waitForFunction((b) => document.documentElement.dataset.orderPreview !== b, { timeout: 20000 }, before);
      await currentPreview(page);
      const q = await quantities(page);
      assert.deepEqual(Object.fromEntries(Object.entries(q).filter(([id]) => id.startsWith('CK'))), want, `default "${typed}"`);
      const m = await marks(page);
      assert.deepEqual([m['CK 1'], m['CK 2'], m['CK 3']], ['', mark, mark], `default "${typed}"`);
      assert.equal(await page.$eval(qtyField('CK 2'), (i) => i.placeholder), typed || '1');
    }

    // A bad default is refused beside its field and never reaches the project.
    await typeInto(page, '#qty-default-2', '2');
    await typeInto(page, '#qty-default-1', 'two');
    await app.waitText('#qty-default-1-problem', /whole number/);
    assert.equal(await page.$eval('#qty-default-1', (i) => i.getAttribute('aria-invalid')), 'true');
    assert.deepEqual(await app.checkAccessibility(), []);
    await app.shot('order-defaults');
    await app.ctrl('s');
    await page.waitForFunction(() => !document.querySelector('#unsaved'));
    assert.deepEqual(readProject(app.data, 'Order_test.json').qty_defaults, { 2: 2 });

    // Each edit is a named step that undoes; the last default cleared takes the member with it.
    await typeInto(page, '#qty-default-1', '1');
    await page.waitForFunction(() => !document.querySelector('#qty-default-1-problem'));
    await page.$eval('#qty-default-1', (i) => i.blur()); // a text field keeps Ctrl+Z for its own undo
    await app.ctrl('z');
    await app.waitText('#message', /Undone: Set the default quantity of the TMK/);
    await typeInto(page, '#qty-default-2', '');
    await app.ctrl('s');
    await page.waitForFunction(() => !document.querySelector('#unsaved'));
    assert.equal('qty_defaults' in readProject(app.data, 'Order_test.json'), false);

    // A system of 5,111 keys: its list is read in windows and filtered in the back end; "Set"
    // refuses more than 5,000 keys at once beside its button, and sets the keys a filter keeps.
    writeProjects(app.data, project('Works', 'Works.json', largeSystem()));
    await page.click('#nav-projects');
    await page.waitForSelector('button[aria-label="Open Works"]');
    await page.click('button[aria-label="Open Works"]');
    await app.waitText('#project-name', /^Works$/);
    await page.click('#nav-order');
    await page.waitForSelector(qtyField('TMK'));
    // Its order is read in windows too: the count of every line, and the lines in sight.
    await currentPreview(page);
    await app.waitText('#order-total', /^5111 keys in total on 5111 lines/);
    assert.deepEqual((await previewRows(page)).slice(0, 2).map((r) => [r[0], r[4], r[7]]),
      [['1', 'Top master', 'TMK'], ['1', 'Master', 'M2-1']]);
    await page.$eval('.order-preview', (e) => e.scrollIntoView());
    await app.shot('order-large-preview');
    await typeInto(page, '#bulk-qty', '2');
    await page.select('#bulk-scope', 'shown');
    await page.click('#bulk-apply');
    await app.waitText('#bulk-problem', /^That is 5,111 keys: set at most 5,000 at once/);
    assert.equal(await page.$('#unsaved'), null, 'nothing was set');
    await typeInto(page, '#order-filter', 'M3-7');
    await page.waitForSelector(qtyField('M3-70'));
    assert.equal(await page.$eval('#bulk-scope option[value="shown"]', (o) => o.textContent), 'the 11 keys shown');
    await page.click('#bulk-apply');
    await app.waitText('#message', /Quantity "2" set for the 11 keys shown/);
    assert.deepEqual(await page.$$eval('.order-keys input[data-key]', (l) => l.slice(0, 2).map((i) => [i.dataset.key, i.value])),
      [['M3-7', '2'], ['M3-70', '2']]);
    assert.equal(await page.$('#bulk-problem'), null);
    assert.deepEqual(await app.checkAccessibility(), []);
    await app.shot('order-large');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});

test('a locked project refuses quantity edits and says why', { skip: cannotRun() }, async () => {
  const work = workFolder('order-locked');
  placeProject(work, { ...ORDER_PROJECT, locked: true, locked_at: '05 Mar 2025' });
  const app = await startTolvik('order-locked', { work });
  try {
    const { page } = app;
    await page.click('#nav-order');
    await page.waitForSelector(qtyField('CK 2'));
    assert.equal(await page.$eval(qtyField('CK 2'), (i) => i.readOnly), true);
    assert.equal(await page.$eval('#existing-add', (b) => b.disabled), true);
    assert.equal(await page.$('#unsaved'), null);
  } finally {
    await app.stop();
  }
});
