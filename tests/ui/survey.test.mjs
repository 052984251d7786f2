// Existing systems in the real window: a bitting list with faults shows them by row and column, a
// sound one previews and becomes a new project; the Survey view shows its key tree and locks; an
// expansion is proposed, accepted and undone; the Audit view audits the record and finds what a
// lost key turns.
import test from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { noDialogHook, startTolvik, waitDrawn } from './harness.mjs';
import { SC1_BAD_CSV, SC1_CSV } from './survey_fixture.mjs';

const skip = noDialogHook();

/** The cells of the rows of the virtual table labelled `label`, as drawn. */
const tableRows = (page, label) => page.$$eval(`[role="table"][aria-label="${label}"] .vtable-body .vtable-row`,
  (rows) => rows.map((r) => [...r.querySelectorAll('[role="cell"]')].map((c) => c.textContent.trim())));

/** Waits until the rows in sight of the virtual table labelled `label` have been read and drawn. */
const waitRows = (page, label) => waitDrawn(page, `[role="table"][aria-label="${label}"] .vtable-body`, '.vtable-row');

/** Types `text` into the find box `box` and waits for its table's rows kept by it. */
async function findIn(app, box, label, text) {
  await app.typeInto(box, text);
  await app.page.waitForFunction((b, t) => document.querySelector(`${b}-found`)?.dataset.filter === t
    && /found/.test(document.querySelector(`${b}-found`).textContent), {}, box, text);
  await waitRows(app.page, label);
  return (await tableRows(app.page, label)).map((r) => r[0]);
}

test('a bitting list imported, edited by an expansion and audited', { skip }, async () => {
  const app = await startTolvik('survey');
  const { page } = app;
  try {
    const bad = join(app.work, 'bad list.csv');
    const good = join(app.work, 'North wing.csv');
    writeFileSync(bad, SC1_BAD_CSV);
    writeFileSync(good, SC1_CSV);

    // The Projects view's button opens the dialog; a cancelled file dialog leaves it as it was.
    await app.showView('projects');
    await page.click('#projects-import-survey');
    assert.equal(await app.dialogTitle(), 'Import bitting list');
    await page.select('#import-keyway', 'SC1');
    app.answerDialogs('');
    await page.click('#import-choose');
    await page.waitForFunction(() => !document.querySelector('#import-choose').disabled && !!document.querySelector('.dialog'));
    assert.equal(await page.$('#import-problems, #import-summary, #import-error'), null);

    app.answerDialogs(bad);
    await page.click('#import-choose');
    await page.waitForSelector('#import-problems');
    const problems = await page.$$eval('#import-problems tbody tr', (rows) => rows.map((r) => [...r.cells].slice(0, 2).map((c) => c.textContent)));
    assert.deepEqual(problems, [['4', 'bitting'], ['5', 'under'], ['6', 'tag']]);
    assert.equal(await page.$eval('#import-create', (b) => b.disabled), true);
    await app.shot('survey-import-problems');
    assert.deepEqual(await app.checkAccessibility('.dialog'), []);

    app.answerDialogs(good);
    await page.click('#import-choose');
    await app.waitText('#import-summary', /8 keys and 7 locks/);
    assert.match(await app.text('#import-ignored'), /"Room type"/);
    assert.deepEqual((await tableRows(page, 'Keys of the list')).map((r) => r[0]), ['GM', 'A', 'A1', 'A2', 'A3', 'B', 'B1', 'B2']);
    await app.shot('survey-import-preview');
    await page.click('#import-create');
    await page.waitForFunction(() => !document.querySelector('.dialog'));

    // The new project, unsaved and named after the file, in the Survey view.
    await page.waitForFunction(() => document.querySelector('#view')?.classList.contains('view-survey'));
    await page.waitForSelector('.survey[data-built="ready"]');
    assert.match(await app.text('.header'), /North wing/);
    await waitRows(page, 'Keys of the recorded system');
    await waitRows(page, 'Locks of the recorded system');
    const keys = await tableRows(page, 'Keys of the recorded system');
    assert.deepEqual(keys.map((r) => r.slice(0, 3)), [
      ['GM', '35562', 'TMK'], ['A', '55562', 'Master'], ['A1', '55502', 'Change'], ['A2', '55532', 'Change'],
      ['A3', '55565', 'Change'], ['B', '75562', 'Master'], ['B1', '75502', 'Change'], ['B2', '75532', 'Change']]);
    assert.deepEqual(keys.map((r) => r[3]), Array(8).fill(''));  // no key breaks MACS or the depths, none is cut alike
    const locks = await tableRows(page, 'Locks of the recorded system');
    assert.deepEqual(locks.map((r) => r[0]), ['Store A', '101', '102', '103', '201', 'Entry B', '202']);
    const entry = locks.find((r) => r[0] === 'Entry B');
    assert.equal(entry[1], 'B1, B, GM, B2');
    assert.match(entry[2], /^3\+4 · .* · 0\+3\+3 · 2$/);  // worked out from its keys: not marked as found
    assert.equal(entry[3], '6');
    assert.equal(await app.text('#survey-kit'), 'Pin kit: 7 cylinders, 35 chambers');

    // "Find lock" keeps the locks whose label holds the text (any case), or that list a key so stamped.
    const LOCKS = 'Locks of the recorded system';
    for (const [text, found] of [['B1', ['201', 'Entry B']], ['entry', ['Entry B']], ['20', ['201', '202']], ['B', ['201', 'Entry B', '202']]]) {
      assert.deepEqual(await findIn(app, '#survey-find-lock', LOCKS, text), found, `"${text}"`);
    }
    await app.typeInto('#survey-find-lock', 'nothing here');
    await app.waitText('#survey-find-lock-found', /^0 locks found$/);
    await app.shot('survey-view-find');
    assert.deepEqual(await app.checkAccessibility('#view'), []);
    await app.typeInto('#survey-find-lock', '');
    await page.waitForFunction(() => document.querySelector('#survey-find-lock-found').textContent === '');
    await waitRows(page, LOCKS);
    assert.equal((await tableRows(page, LOCKS)).length, 7);
    await app.shot('survey-view');

    // A key added through its dialog: a stamp in use is refused beside the field; the record then
    // gains the key, whose missing lock heads the view.
    await page.click('#survey-add-key');
    assert.equal(await app.dialogTitle(), 'Add a key');
    await app.typeInto('#key-tag', 'A1');
    await app.typeInto('#key-bitting', '55567');
    await app.typeInto('#key-under', 'A');
    await page.click('#key-save');
    await app.waitText('#key-tag-fault', /Another key is stamped "A1"/);
    await app.shot('survey-key-fault');
    assert.deepEqual(await app.checkAccessibility('.dialog'), []);
    await app.typeInto('#key-tag', 'A9');
    await page.click('#key-save');
    await app.waitText('#survey-keys-title', /Keys \(9\)/);
    await app.waitText('#survey-incomplete', /A9: key opens no lock/);
    await app.ctrl('z');
    await app.waitText('#survey-keys-title', /Keys \(8\)/);

    // Four keys under A, accepted as one edit and undone as one.
    await page.click('#survey-expand');
    assert.equal(await app.dialogTitle(), 'Add keys');
    await page.select('#expand-parent', 'A');
    await page.click('#expand-propose');
    await page.waitForSelector('#expand-keys, #expand-refused, #expand-error');
    const proposed = await page.$$eval('#expand-keys tbody tr', (rows) => rows.map((r) => `${r.cells[0].textContent} ${r.cells[1].textContent}`));
    assert.deepEqual(proposed, ['A4 55567', 'A5 55569', 'A6 55582', 'A7 55514']);
    assert.match(await app.text('#expand-room'), /Room for 13 keys/);
    await page.waitForSelector('.dialog #audit-interchange');
    await app.shot('survey-expand-proposal');
    assert.deepEqual(await app.checkAccessibility('.dialog'), []);
    await page.click('#expand-accept');
    await app.waitText('#survey-keys-title', /Keys \(12\)/);
    await app.waitText('#survey-locks-title', /Locks \(11\)/);
    // The keys added are on the key cutting order, to be cut.
    await app.showView('order');
    await page.waitForSelector('.existing-table');
    const ordered = await page.$$eval('.existing-table input[aria-label^="Tag of existing key"]', (l) => l.map((i) => i.value));
    assert.deepEqual(ordered, ['A4', 'A5', 'A6', 'A7']);
    await app.showView('survey');
    await app.ctrl('z');
    await app.waitText('#survey-keys-title', /Keys \(8\)/);
    await app.waitText('#survey-locks-title', /Locks \(7\)/);

    // The Audit view audits the record; the top incidental master turns 101, 201 and Entry B.
    await app.showView('audit');
    assert.equal(await page.$eval('#audit-of-survey', (r) => r.checked), true);
    assert.equal(await page.$eval('#audit-interchange', (el) => el.dataset.ok), 'yes');
    assert.equal(await app.text('#audit-worst'), '35502');
    await app.typeInto('#survey-lost-bitting', '35502');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#survey-lost-answer, #survey-lost-error');
    await waitRows(page, 'Recorded locks the lost key turns');
    const turned = await tableRows(page, 'Recorded locks the lost key turns');
    assert.deepEqual(turned.map((r) => r[0]), ['101', '201', 'Entry B']);
    await app.shot('survey-audit');
    assert.deepEqual(await app.checkAccessibility('#view'), []);

    // The expansion redone changes the record: the lost key's list is marked out of date and its
    // locks, of a record let go, are no longer listed; undone, the list is the record's again.
    await app.clickText('.header-actions button', 'Redo');
    await app.waitText('#survey-lost-stale', /^The record changed since this list — find again\.$/);
    await page.waitForFunction(() => !document.querySelector('[aria-label="Recorded locks the lost key turns"]'));
    assert.equal(await page.$eval('#survey-lost-answer', (el) => el.dataset.locks), '3');
    await page.$eval('#survey-lost-stale', (el) => el.scrollIntoView());
    await app.shot('survey-audit-stale');
    await app.clickText('.header-actions button', 'Undo');
    await page.waitForFunction(() => !document.querySelector('#survey-lost-stale'));
    await waitRows(page, 'Recorded locks the lost key turns');
    assert.deepEqual((await tableRows(page, 'Recorded locks the lost key turns')).map((r) => r[0]), ['101', '201', 'Entry B']);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
