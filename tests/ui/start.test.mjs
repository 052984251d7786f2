// The program's first start on a fresh data folder: the sample project opens in the frame, in the
// last view (Projects, as nothing is recorded yet), and the frame passes axe-core.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { cannotRun, startTolvik, workFolder } from './harness.mjs';

test('a fresh data folder opens the sample in the frame', { skip: cannotRun() }, async () => {
  const app = await startTolvik('start');
  try {
    const { page } = app;
    assert.equal(await app.text('#project-name'), 'Cedar Court Apartments');
    assert.match(await app.text('#project-file'), /Cedar_Court_Apartments\.json/);
    assert.equal(await page.$('#unsaved'), null, 'a project just opened has no unsaved mark');
    assert.equal(await page.$eval('#nav-projects', (b) => b.getAttribute('aria-current')), 'page');
    await app.waitText('.projects-table tbody', /Cedar Court Apartments/);
    const row = await page.$eval('.projects-table tbody tr', (tr) => [...tr.cells].map((c) => c.textContent.trim()));
    assert.deepEqual(row.slice(0, 5), ['Cedar Court Apartmentsopen', 'Schlage SC1', '3', '24130', '2025-03-05 14:30']);
    // The design of the sample arrives: 1 + 8 + 32 keys.
    await page.waitForFunction(() => document.querySelector('.header')?.dataset.keys === '41');
    assert.deepEqual(await app.checkAccessibility(), []);
    await app.shot('projects');

    // Every view of the sidebar: shown, free of serious accessibility findings, pictured.
    const views = await page.$$eval('.sidebar .nav', (b) => b.map((x) => x.id.replace(/^nav-/, '')));
    for (const v of ['projects', 'design', 'schedule', 'pinning', 'order', 'keyways', 'decoder']) assert.ok(views.includes(v), v);
    assert.deepEqual(views.slice(0, 2), ['projects', 'design']);
    for (const view of views.slice(1)) {
      await app.showView(view); // filled in: axe-core and the picture see the view as it settles
      assert.deepEqual(await app.checkAccessibility(), [], `the ${view} view`);
      await app.shot(view);
    }
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});

/** settings.json once it records `view` as the last view, which the page asks for in the background
 *  after the view shows (what the file holds after 20 s when it never does). */
async function recordedView(data, view) {
  const file = join(data, 'settings.json');
  const until = Date.now() + 20000;
  for (;;) {
    let settings = null;
    try { settings = JSON.parse(readFileSync(file, 'utf8')); } catch { /* not there, or being written */ }
    if (settings?.last_view === view || Date.now() > until) return settings ?? {};
    await new Promise((r) => setTimeout(r, 50));
  }
}

test('the app theme, dark mode and the last view come from the settings; a view change is recorded', { skip: cannotRun() }, async () => {
  const work = workFolder('theme');
  writeFileSync(join(work, 'data', 'settings.json'), JSON.stringify({ theme: { app: 'steel', mode: 'dark', print: 'brass' }, last_view: 'design' }));
  const app = await startTolvik('theme', { work });
  const { page } = app;
  try {
    assert.equal(await page.$eval('#nav-design', (b) => b.getAttribute('aria-current')), 'page');
    await page.waitForSelector('#design-name');
    const look = await page.evaluate(() => ({
      mode: document.documentElement.dataset.mode,
      accent: getComputedStyle(document.documentElement).getPropertyValue('--accent').trim(),
      side: getComputedStyle(document.querySelector('.sidebar')).backgroundColor,
    }));
    assert.deepEqual(look, { mode: 'dark', accent: '#5FA8CE', side: 'rgb(14, 22, 28)' });
    await page.waitForFunction(() => document.querySelector('.header').dataset.keys === '41');
    assert.deepEqual(await app.checkAccessibility(), []);
    await app.shot('design-dark');

    // Settings > App colours, live: light Pine green.
    await app.menu('set:app');
    assert.equal(await app.dialogTitle(), 'App colours');
    await page.click('input[name="app-theme"][value="pine"]');
    await page.click('input[name="app-mode"][value="light"]');
    await app.dialogButton('Save');
    // The dialog closes once the save is written; until then the page is veiled against clicks
    // (the colours show before that, as the dialog previews them).
    await page.waitForFunction(() => !document.querySelector('.dialog'));
    await page.waitForFunction(() => document.documentElement.dataset.mode === 'light');
    assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--accent').trim()), '#2F6B4F');

    await page.click('#nav-pinning');
    await page.waitForFunction(() => {
      return document.querySelector('#view')?.classList.contains('view-pinning');
    });
    const settings = await recordedView(app.data, 'pinning');
    assert.equal(settings.last_view, 'pinning');
    assert.deepEqual(settings.theme, { app: 'pine', mode: 'light', print: 'brass' });
  } finally {
    await app.stop();
  }
});
