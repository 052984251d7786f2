// System B (101,011 keys) recorded as an existing system in the real window: its bitting list
// imported, the Survey view drawing only the rows in sight of its tree and locks, and the Audit
// view auditing the record.
import test from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { noDialogHook, startTolvik, waitDrawn } from './harness.mjs';
import { systemBList } from './survey_fixture.mjs';

const BODY = (label) => `[role="table"][aria-label="${label}"] .vtable-body`;
const firstCells = (page, label) => page.$$eval(`${BODY(label)} .vtable-row`,
  (rows) => rows.map((r) => r.querySelector('[role="cell"]').textContent.trim()));

test('system B recorded: imported, its tree and locks scrolled, its record audited', { skip: noDialogHook() }, async () => {
  const app = await startTolvik('big-survey');
  const { page } = app;
  try {
    const file = join(app.work, 'System B.csv');
    writeFileSync(file, systemBList());
    await app.showView('projects');
    await page.click('#projects-import-survey');
    await page.select('#import-keyway', 'SC1');
    app.answerDialogs(file);
    await page.click('#import-choose');
    await app.waitText('#import-summary', /101,011 keys and 100,000 locks/, 60000);
    await page.click('#import-create');
    await page.waitForSelector('.survey[data-built="ready"]', { timeout: 60000 });
    assert.equal(await app.text('#survey-keys-title'), 'Keys (101,011)');
    assert.equal(await app.text('#survey-locks-title'), 'Locks (100,000)');

    // The far end of each table, drawn from the rows in sight alone.
    for (const [label, last] of [['Keys of the recorded system', 'K99999'], ['Locks of the recorded system', 'K99999']]) {
      await page.$eval(BODY(label), (b) => { b.scrollTop = b.scrollHeight; });
      await waitDrawn(page, BODY(label), '.vtable-row');
      await page.waitForFunction((s, l) => [...document.querySelectorAll(`${s} .vtable-row`)]
        .some((r) => r.querySelector('[role="cell"]')?.textContent.trim() === l), { timeout: 20000 }, BODY(label), last);
      const drawn = await firstCells(page, label);
      assert.ok(drawn.length < 200, `${label}: ${drawn.length} rows drawn`);
    }

    // A row's button holding focus is not lent to another row as the table scrolls on: the focus
    // goes back to the table, so Enter never acts on a lock the user did not choose.
    const locks = BODY('Locks of the recorded system');
    await page.$eval(locks, (b) => { b.scrollTop = 0; });
    await waitDrawn(page, locks, '.vtable-row');
    await page.focus(`${locks} .vtable-row[aria-rowindex="2"] button[aria-label^="Delete lock"]`);
    const chosen = await page.evaluate(() => document.activeElement.getAttribute('aria-label'));
    for (let i = 0; i < 4; i += 1) await page.keyboard.press('PageDown');
    await page.waitForFunction((s) => !document.querySelector(`${s} .vtable-row[aria-rowindex="2"]`), {}, locks);
    await waitDrawn(page, locks, '.vtable-row');
    const focused = await page.evaluate((s) => ({
      body: document.activeElement === document.querySelector(s), label: document.activeElement.getAttribute('aria-label'),
    }), locks);
    assert.deepEqual(focused, { body: true, label: null }, `focus was on "${chosen}"`);

        // "Find key" narrows the tree to the one key so stamped, read from the back end.
    await app.typeInto('#survey-find-key', 'K12345');
    await app.waitText('#survey-find-key-found', /^1 key found$/, 30000);
    await waitDrawn(page, BODY('Keys of the recorded system'), '.vtable-row');
    assert.deepEqual((await firstCells(page, 'Keys of the recorded system')), ['K12345']);
    await app.shot('big-survey-find-key');

    // Keys cut alike are found (M2 is cut as GM), and keys cut as a master turn its other locks.
    await app.showView('audit');
    await page.waitForSelector('#audit-interchange', { timeout: 60000 });
    assert.equal(await page.$eval('#audit-of-survey', (r) => r.checked), true);
    assert.equal(await page.$eval('#audit-interchange', (el) => el.dataset.ok), 'no');
    const memory = app.pageMemory();
    console.log(`page process with system B recorded: ${memory.rss.toFixed(0)} MiB, at most ${memory.peak.toFixed(0)} MiB`);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
