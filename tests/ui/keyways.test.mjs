// The Keyways view on a hand-edited keyway file: the file's problem and a member Tolvik does not
// know are shown; a keyway is added, refused by the back end (beside its entry and member), fixed,
// saved, used by a new system and drawn; the table is then reset to the built-in one.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { cannotRun, startTolvik, typeInto, workFolder } from './harness.mjs';

const readTable = (data) => JSON.parse(readFileSync(join(data, 'keyways.json'), 'utf8')).keyways;

test('keyway table: add, refused, fixed, saved, used, reset', { skip: cannotRun() }, async () => {
  const work = workFolder('keyways');
  // SC1 with a member of the user's own, KW1 from its built-in numbers, and one entry that cannot load.
  writeFileSync(join(work, 'data', 'keyways.json'), JSON.stringify({
    _comment: 'hand edited',
    keyways: { SC1: { supplier_code: 'X-12' }, KW1: {}, BAD: { pins: 'many' } },
  }, null, 2));
  const app = await startTolvik('keyways', { work });
  try {
    const { page } = app;
    await page.click('#nav-keyways');
    await page.waitForSelector('.kw-list tr[data-id="KW1"]');
    // The reason the file was not used as it is.
    await app.waitText('#keyways-problem', /skipped bad entries: BAD/);
    assert.match(await app.text('#keyways-file'), /keyways\.json$/);
    // SC1 is selected first: the member Tolvik does not know is listed as kept.
    await app.waitText('.kw-unknown', /supplier_code.*X-12/);
    await page.waitForSelector('#keyways-blade svg[aria-label]');
    const findings = await app.checkAccessibility(); // asserted at the end, after the flow
    await app.shot('keyways');

    // Add a keyway with a value the back end cannot read as a number.
    await app.clickText('.kw-table button', 'Add keyway');
    await page.waitForSelector('.kw-list tr[data-id="NEW1"]');
    await typeInto(page, '.kw-editor input[id$="-id"]', 'ZZ9');
    await typeInto(page, '.kw-editor input[id$="-name"]', 'Test keyway');
    await typeInto(page, '.kw-editor input[id$="-pins"]', 'six');
    await typeInto(page, '.kw-editor input[id$="-root0"]', '0,34');
    // Unsaved table edits survive a visit to another view.
    await page.click('#nav-projects');
    await page.click('#nav-keyways');
    await page.waitForSelector('.kw-list tr[data-id="ZZ9"]');
    assert.ok(await page.$('#keyways-unsaved'));

    const before = readFileSync(join(app.data, 'keyways.json'), 'utf8');
    await page.click('#keyways-save');
    await page.waitForSelector('.kw-list tr[data-id="ZZ9"] .badge.refused');
    const err = await page.$eval('.kw-editor input[id$="-pins"]', (i) => ({
      invalid: i.getAttribute('aria-invalid'), text: document.getElementById(i.getAttribute('aria-describedby')).textContent,
    }));
    assert.equal(err.invalid, 'true');
    assert.match(err.text, /ZZ9 pins/);
    assert.equal(readFileSync(join(app.data, 'keyways.json'), 'utf8'), before, 'a refused save leaves the file alone');
    assert.ok(await page.$('.kw-list tr[data-id="ZZ9"]'), 'and keeps the working copy');
    await app.shot('keyways-refused');

    // Fixed and saved: the entry is in the file, cleaned, with the user's member of SC1 kept.
    await typeInto(page, '.kw-editor input[id$="-pins"]', '6');
    assert.equal(await page.$('.kw-editor .field-error'), null, 'the refusal goes once its member is edited');
    await page.click('#keyways-save');
    await page.waitForFunction(() => !document.getElementById('keyways-unsaved'));
    const saved = readTable(app.data);
    assert.deepEqual(Object.keys(saved), ['SC1', 'KW1', 'ZZ9']);
    assert.equal(saved.ZZ9.pins, 6);
    assert.equal(saved.ZZ9.root0, 0.34);
    assert.equal(saved.ZZ9.name, 'Test keyway');
    assert.equal(saved.ZZ9.verified, false);
    assert.equal(saved.SC1.supplier_code, 'X-12');
    assert.equal(await page.$('#keyways-problem'), null, 'a saved table has no problem to show');
    await page.waitForSelector('.kw-list tr[data-id="ZZ9"] .badge.warn');
    await page.waitForSelector('#keyways-blade svg');

    // The window's active table has it: a new system on ZZ9 is built with its numbers.
    const built = await page.evaluate(() => window.Api.call('build', [{
      keyway: 'ZZ9', levels: 2, tmk: [2, 4, 1, 3, 0, 2], chambers: [{ role: 1 }, { role: 1 }, { role: 1 }, { role: 1 }, { role: 1 }, { role: 2, opts: [4, 6] }],
    }]));
    assert.equal(built.spec.name, 'Test keyway');
    assert.equal(built.spec.pins, 6);
    assert.equal(built.nodes.length, 3);

    // Deleting the keyway the open project (the sample, on SC1) uses asks first.
    await page.click('.kw-list tr[data-id="SC1"] button');
    await app.clickText('.kw-table button', 'Delete…');
    assert.equal(await app.dialogTitle(), 'Delete a keyway in use');
    await app.dialogButton('Cancel');
    assert.ok(await page.$('.kw-list tr[data-id="SC1"]'));

    // Reset: the 17 built-in keyways, in the file and on screen.
    await app.clickText('.kw-table button', 'Reset to built-in…');
    assert.equal(await app.dialogTitle(), 'Reset the keyway table');
    await app.dialogButton('Reset to built-in');
    await page.waitForFunction(() => document.querySelectorAll('.kw-list tbody tr').length === 17);
    const reset = readTable(app.data);
    assert.equal(Object.keys(reset).length, 17);
    assert.equal(reset.ZZ9, undefined);
    assert.equal(reset.SC1.supplier_code, undefined);
    assert.deepEqual(app.errors, []);
    assert.deepEqual(findings, [], 'axe-core: no serious or critical findings');
  } finally {
    await app.stop();
  }
});
