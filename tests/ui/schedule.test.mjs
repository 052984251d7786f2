// The Schedule view in the real window: labels edited in place reach the saved file and undo,
// MACS breaks stand out, the filter narrows the keys, and the selected key's blade is drawn.
import test from 'node:test';
import assert from 'node:assert/strict';
import { cannotRun, pressCtrl, readProject, startTolvik, waitDrawn, workFolder } from './harness.mjs';
import { macsProject, sampleProject, writeProjects } from './key_fixtures.mjs';

/** The cells of the schedule rows in sight, by key id. */
async function rows(page) {
  await waitDrawn(page, '.schedule-grid .vtable-body', '[role="row"]');
  return page.$$eval('.schedule-grid .vtable-body [role="row"]', (list) => Object.fromEntries(list.map((r) => {
    const cells = [...r.querySelectorAll('[role="cell"]')].map((c) => c.textContent.trim());
    return [cells[0], { cells, cls: r.className }];
  })));
}

async function selectKey(page, id) {
  await page.$eval('.schedule-grid .vtable-body', (body) => { body.scrollTop = 0; });
  for (let tries = 0; tries < 40; tries += 1) {
    // The table draws the rows of a new place a frame after the scroll: look once it has.
    await waitDrawn(page, '.schedule-grid .vtable-body', '[role="row"]');
    const found = await page.evaluate((k) => {
      const body = document.querySelector('.schedule-grid .vtable-body');
      const row = [...body.querySelectorAll('[role="row"]')].find((r) => r.querySelector('[role="cell"]')?.textContent.trim() === k);
      if (row && row.getBoundingClientRect().bottom <= body.getBoundingClientRect().bottom) {
        row.click();
        body.focus();
        return true;
      }
      body.scrollTop += 150;
      return false;
    }, id);
    if (found) return;
  }
  assert.fail(`row ${id} could not be brought into sight`);
}

/** The cell editor is closed and the table has the keyboard again (or, with `orRefused`, the editor
 *  says why it refused the text). The table takes the focus back a frame after an edit ends; an
 *  arrow key pressed before that goes nowhere. */
const backInTable = (page, orRefused = false) => page.waitForFunction((refused) => (refused && !!document.querySelector('.edit-problem'))
  || (!document.querySelector('.cell-edit') && !!document.activeElement?.matches('.schedule-grid .vtable-body')), {}, orRefused);

/** Types into the cell editor that Enter opens, then commits with Enter: the table has the keyboard
 *  again, or the editor stays open and says why it refused the text. */
async function editCell(page, text) {
  await page.keyboard.press('Enter');
  await page.waitForSelector('.cell-edit');
  await page.$eval('.cell-edit', (el) => el.select());
  if (text === '') await page.keyboard.press('Backspace'); else await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await backInTable(page, true);
}

test('schedule: labels, undo, filter, blade, MACS breaks', { skip: cannotRun() }, async (t) => {
  const work = workFolder('schedule');
  writeProjects(`${work}/data`, sampleProject(), macsProject());
  const app = await startTolvik('schedule', { work });
  const { page } = app;
  try {
    await page.click('#nav-schedule');
    await page.waitForFunction(() => /41 keys/.test(document.querySelector('#schedule-count')?.textContent ?? ''));

    await t.test('rows carry the printed schedule columns', async () => {
      const r = await rows(page);
      assert.deepEqual(r.TMK.cells.slice(0, 6), ['TMK', 'Top master', '—', '24130', '—', 'ok']);
      assert.match(r.TMK.cells[6], /^111 {2}112 {2}113/);
      assert.deepEqual(r['M2-1'].cells.slice(0, 6), ['M2-1', 'Master', '110', '40130', 'TMK', 'ok']);
      assert.equal(r['M2-1'].cells[6], '111  112  113  114');
      assert.deepEqual(r['CK 1'].cells, ['CK 1', 'Change', '111', '40132', 'M2-1 · 110', 'ok', 'Apt 1 - bedroom A', '', '', '', '1']);
      assert.equal(await page.$('#macs-breaks'), null, 'the sample breaks no MACS rule');
    });

    await t.test('the filter narrows by door, code and bitting', async () => {
      const cases = [['bedroom', 4, 'CK 1'], ['184', 1, 'CK 32'], ['68138', 1, 'CK 32'], ['m2-', 8, 'M2-1']];
      for (const [filter, n, first] of cases) {
        await page.$eval('.key-filter', (el) => el.focus());
        await page.$eval('.key-filter', (el) => el.select());
        await page.keyboard.type(filter);
        await page.keyboard.press('Enter');
        await app.waitText('#schedule-count', new RegExp(`^${n} of 41 keys$`));
        assert.equal(Object.keys(await rows(page))[0], first, filter);
      }
      await page.$eval('.key-filter', (el) => el.select());
      await page.keyboard.press('Backspace');
      await app.waitText('#schedule-count', /^41 keys$/);
    });

    await t.test('label edits reach the saved file; a bad quantity is refused; undo takes one back', async () => {
      await selectKey(page, 'CK 1');
      await editCell(page, 'Flat 1 front door');
      await page.keyboard.press('ArrowRight');
      await editCell(page, 'J. Berg');
      for (let i = 0; i < 3; i += 1) await page.keyboard.press('ArrowRight');
      await editCell(page, 'two');
      await app.waitText('.edit-problem', /whole number/);
      await page.$eval('.cell-edit', (el) => el.select());
      await page.keyboard.type('3');
      await page.keyboard.press('Enter');
      await backInTable(page);
      assert.ok(await page.$('#unsaved'), 'an edited label marks the project unsaved');
      let r = await rows(page);
      assert.deepEqual(r['CK 1'].cells.slice(6), ['Flat 1 front door', 'J. Berg', '', '', '3']);

      // Escape leaves a field as it was.
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('Enter');
      await page.keyboard.type('scratch');
      await page.keyboard.press('Escape');
      r = await rows(page);
      assert.equal(r['CK 1'].cells[9], '');

      await pressCtrl(page, 's');
      await page.waitForFunction(() => !document.querySelector('#unsaved'));
      const saved = readProject(app.data, 'Cedar_Court_Apartments.json');
      assert.deepEqual(saved.labels['CK 1'], { door: 'Flat 1 front door', issued_to: 'J. Berg', qty: 3 });
      assert.deepEqual(saved.labels['CK 2'], { door: 'Apt 1 - bedroom B' });

      await pressCtrl(page, 'z');
      await app.waitText('#message', /Undone: Set the order quantity of CK 1/);
      r = await rows(page);
      assert.deepEqual(r['CK 1'].cells.slice(6), ['Flat 1 front door', 'J. Berg', '', '', '1']);
      assert.ok(await page.$('#unsaved'), 'undoing past the save marks the project unsaved');
    });

    await t.test('the selected key shows its blade and the locks it opens', async () => {
      await selectKey(page, 'CK 5');
      await page.waitForSelector('#blade svg.blade');
      const blade = await page.$eval('#blade svg', (s) => s.getAttribute('viewBox'));
      assert.equal(blade, '0 0 348.8 154.94');
      const labels = await page.$$eval('#blade text', (ts) => ts.map((x) => x.textContent));
      assert.deepEqual(labels, ['4', '2', '1', '3', '2'], 'CK 5 is 42132');
      await page.waitForSelector('.opens-list[aria-busy="false"]');
      assert.deepEqual(await page.$$eval('.opens-list li', (l) => l.map((x) => x.textContent)), ['121', 'Entry 120']);
      assert.deepEqual(await app.checkAccessibility('#view'), []);
      await app.shot('schedule');
    });

    await t.test('keys that break MACS stand out', async () => {
      await page.click('#nav-projects');
      await page.click('button[aria-label="Open MACS break"]');
      await app.dialogButton('Discard'); // the sample's undone label is not kept
      // Opening reads the file first (the page is veiled meanwhile) and then shows the design view:
      // a click on the sidebar before that is lost, or undone by the switch.
      await app.waitText('#project-name', /^MACS break$/);
      await page.click('#nav-schedule');
      await app.waitText('#macs-breaks', /^5 break MACS$/);
      const r = await rows(page);
      assert.match(r['M2-4'].cls, /macs-bad/);
      assert.equal(r['M2-4'].cells[5], 'MACS 1-2');
      assert.doesNotMatch(r['M2-3'].cls, /macs-bad/);
      await page.click('.schedule-bar input[type="checkbox"]');
      await app.waitText('#schedule-count', /^5 of 41 keys$/);
      assert.deepEqual(Object.keys(await rows(page)), ['M2-4', 'CK 13', 'CK 14', 'CK 15', 'CK 16']);
      await app.shot('schedule-macs');
      await page.click('.schedule-bar input[type="checkbox"]');
    });

    await t.test('a locked project refuses label edits with a clear word', async () => {
      await app.clickText('.header-actions button', 'Lock…');
      await app.dialogButton('Lock');
      await page.waitForSelector('#locked');
      await selectKey(page, 'CK 1');
      await page.keyboard.press('Enter');
      await app.waitText('#message', /locked: unlock it to change its labels/);
      assert.equal(await page.$('.cell-edit'), null);
    });
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
