// Every export kind through the export dialog on the real window, the path given to the native
// save dialog by the test hook: the written file is of the right kind, sections left out of a key
// record are absent, a cancelled save dialog is quiet, and the dialog remembers its options.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { noDialogHook, startTolvik, workFolder } from './harness.mjs';
import { placeProject } from './order_fixture.mjs';

// Export can be clicked: for an order, once its keys have been checked against MACS and the
// warning (which moves the button) is shown.
const READY = '#export-go:not([disabled])';
const isZip = (file) => readFileSync(file).subarray(0, 4).equals(Buffer.from('PK\x03\x04', 'latin1'));
const sheets = (file) => [...execFileSync('unzip', ['-p', file, 'xl/workbook.xml'], { encoding: 'utf8' })
  .matchAll(/<sheet name="([^"]+)"/g)].map((m) => m[1]);

// kind, sections to leave out (key record kinds only), and a check of the written file.
const KINDS = [
  ['html', ['schedule'], (f) => {
    const t = readFileSync(f, 'utf8');
    assert.match(t, /^<!DOCTYPE html>|^<html/i);
    assert.ok(!t.includes('<h2>Key schedule</h2>') && t.includes('<h2>Pins for these cylinders</h2>'), 'no schedule, kit kept');
  }],
  ['xlsx', ['kit'], (f) => {
    assert.ok(isZip(f));
    const names = sheets(f);
    assert.ok(names.includes('Key Schedule') && names.includes('Pinning') && !names.includes('Pin kit'), names.join(', '));
  }],
  ['pin_html', [], (f) => assert.match(readFileSync(f, 'utf8'), /^<!DOCTYPE html>|^<html/i)],
  ['pin_xlsx', [], (f) => assert.ok(sheets(f).includes('Pinning'))],
  ['sched_html', [], (f) => assert.match(readFileSync(f, 'utf8'), /<h2>Key schedule<\/h2>/)],
  ['sched_xlsx', [], (f) => assert.deepEqual(sheets(f).includes('Key Schedule'), true)],
  ['order_html', [], (f) => assert.match(readFileSync(f, 'utf8'), /^<!DOCTYPE html>[\s\S]*Key cutting order/i)],
  ['order_xlsx', [], (f) => assert.ok(isZip(f) && sheets(f).includes('Key order'))],
  ['order_csv', [], (f) => assert.match(readFileSync(f, 'utf8'), /^Stamp,Keyway,Blank,Bitting,Spaces,Depths,Qty,Door,Notes\r\n/)],
];

// The path the dialog shows once the file is written; anything else the dialog ends in (an error,
// closing quietly, still writing) fails with what it shows and which dialogs the window opened.
async function writtenPath(app, kind) {
  const { page } = app;
  await page.waitForFunction(() => document.querySelector('#export-path')
    || document.querySelector('#export-error') || !document.querySelector('.dialog'), { timeout: 20000 })
    .catch(() => {}); // a dialog still writing is reported below with what it shows
  const path = await page.$eval('#export-path', (el) => el.textContent).catch(() => null);
  if (path) return path;
  const shown = await page.$eval('.dialog', (el) => el.textContent).catch(() => '(no dialog)');
  assert.fail(`${kind}: no written path; the dialog shows "${shown}"; dialogs: ${JSON.stringify(app.dialogLog())}`);
}

test('every export kind through its dialog', { skip: noDialogHook() }, async () => {
  const work = workFolder('exports');
  placeProject(work);
  const app = await startTolvik('exports', { work });
  try {
    const { page } = app;
    for (const [kind, leaveOut, check] of KINDS) {
      await app.menu(`x:${kind}`);
      await page.waitForSelector(READY);
      for (const s of leaveOut) await page.click(`input[data-section="${s}"]`);
      // The workbook's System Setup sheet always carries the depth and space chart.
      if (kind === 'pin_xlsx') assert.match(await app.text('.export-dialog .muted'), /Pin kit, Depth and space chart\./);
      if (await page.$('#export-open')) {
        if (await page.$eval('#export-open', (c) => c.checked)) await page.click('#export-open');
      }
      if (kind === 'html') {
        await page.click('#export-hide');
        assert.match(await app.text('#export-hide-note'), /still show every cylinder's pin stacks/);
        assert.deepEqual(await app.checkAccessibility(), [], 'the export dialog passes axe-core');
        await app.shot('export-dialog');
        await page.click('#export-hide');
        // The note goes and the dialog shrinks: the next click must find Export where it now is.
        await page.waitForFunction(() => !document.querySelector('#export-hide-note'));
      }
      const file = join(app.work, `out-${kind}`); // no extension: the back end adds the kind's
      app.answerDialogs(file);
      await page.click('#export-go');
      const written = await writtenPath(app, kind);
      assert.ok(existsSync(written), `${kind}: ${written} exists`);
      check(written);
      await app.dialogButton('Close');
      await page.waitForFunction(() => !document.querySelector('.dialog'));
    }
    const log = app.dialogLog();
    assert.equal(log.length, KINDS.length);
    assert.ok(log.every((d) => d.save === true));

    // The dialog remembers what was last used: html without the schedule, xlsx without the kit.
    await app.menu('x:html');
    await page.waitForSelector('#export-go');
    assert.equal(await page.$eval('input[data-section="schedule"]', (c) => c.checked), false);
    assert.equal(await page.$eval('#export-open', (c) => c.checked), false);
    // No section at all would print everything: the dialog refuses it.
    for (const s of ['pinning', 'kit', 'profiles', 'chart']) await page.click(`input[data-section="${s}"]`);
    assert.equal(await page.$eval('#export-go', (b) => b.disabled), true);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.dialog'));

    // A cancelled save dialog is quiet: the dialog closes, nothing is written, no error is said.
    const before = await page.$eval('.statusbar', (s) => s.textContent);
    await page.click('#nav-order');
    await page.waitForSelector('#export-order_xlsx');
    await page.click('#export-order_xlsx');
    await page.waitForSelector(READY);
    app.answerDialogs('');
    await page.click('#export-go');
    await page.waitForFunction(() => !document.querySelector('.dialog'), { timeout: 20000 });
    assert.equal(await page.$('.message.error'), null);
    assert.equal(await page.$eval('.statusbar', (s) => s.textContent), before);
    assert.equal(app.dialogLog().at(-1).answer, null);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
