// Help in the real window: the guide and About open from the menu, read well (axe-core), and
// About's Show in folder either opens the data folder or says why it could not.
import test from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { cannotRun, startTolvik } from './harness.mjs';

test('the guide opens from the menu with its topics and pictures', { skip: cannotRun() }, async () => {
  const app = await startTolvik('help-guide');
  const { page } = app;
  try {
    await app.menu('guide');
    assert.equal(await app.dialogTitle(), 'How this works');
    const topics = await page.$$eval('.guide-topics button', (b) => b.map((x) => x.textContent));
    assert.deepEqual(topics, ['Designing a system', 'Planning', 'Labels', 'Orders', 'The decoder', 'Printing', 'Keyboard']);
    assert.equal(await page.$$eval('.guide-page svg[role="img"][aria-label]', (s) => s.length), 2, 'the hierarchy and the chambers');
    assert.deepEqual(await app.checkAccessibility(), []);
    await app.shot('help-guide');

    // Every topic can be reached from the keyboard, and every picture has a text for screen readers.
    for (const [i, id] of ['plan', 'labels', 'orders', 'decoder', 'print', 'keys'].entries()) {
      await page.focus(`#guide-${id}`);
      await page.keyboard.press('Enter');
      await page.waitForFunction((t) => document.querySelector('#guide-page-title')?.textContent === t, {}, topics[i + 1]);
    }
    const keys = await page.$$eval('.shortcuts kbd', (k) => k.map((x) => x.textContent));
    for (const k of ['Ctrl+S', 'Ctrl+Z', 'Ctrl+Y', 'Ctrl+N', 'Ctrl+O']) assert.ok(keys.includes(k), k);
    await page.click('#guide-decoder');
    assert.deepEqual(await app.checkAccessibility(), []);
    await app.shot('help-guide-decoder');
    await app.dialogButton('Close');
    await page.waitForFunction(() => !document.querySelector('.dialog'));
    assert.equal(await page.evaluate(() => document.documentElement.dataset.lastMenu), 'guide');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});

test('About names the program, its version and folders; Show in folder answers in the dialog', { skip: cannotRun() }, async () => {
  const app = await startTolvik('help-about', { env: { BROWSER: 'true' } });
  const { page } = app;
  try {
    const info = await page.evaluate(() => window.Api.get_settings());
    await app.menu('about');
    assert.equal(await app.dialogTitle(), 'About Tolvik');
    assert.match(await app.text('#about .about-name'), new RegExp(`^Tolvik ${info.version.replace(/\./g, '\\.')}$`));
    assert.equal(await app.text('#about-data'), info.data_dir);
    assert.equal(await app.text('#about-program'), info.program_dir);
    assert.deepEqual(await app.checkAccessibility(), []);
    await app.shot('help-about');

    // Show in folder opens the data folder (here through BROWSER, which the desktop's opener falls
    // back on); when it cannot, the reason shows beside the button.
    await page.click('#about-reveal');
    await page.waitForSelector('.about-folder-action[data-answered="1"]');
    assert.equal(await page.$eval('#about .about-error', (e) => e.textContent), '');
    rmSync(app.data, { recursive: true, force: true });
    await page.click('#about-reveal');
    await page.waitForSelector('.about-folder-action[data-answered="2"]');
    assert.match(await page.$eval('#about .about-error', (e) => e.textContent), /^Showing the data folder failed\. \w+: ./);
    await app.shot('help-about-reveal-failed');
    await app.dialogButton('Close');
    await page.waitForFunction(() => !document.querySelector('.dialog'));
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
