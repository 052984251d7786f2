// The program's first start on a fresh data folder: the sample project opens in the frame, in the
// last view (Projects, as nothing is recorded yet), and the frame passes axe-core.
import test from 'node:test';
import assert from 'node:assert/strict';
import { cannotRun, startTolvik } from './harness.mjs';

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
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
