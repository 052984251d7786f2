// The projects view in the real window: restoring a backup over the open project, and a hostile
// project whose texts hold markup and script, which must show as text everywhere.
import test from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { cannotRun, noDialogHook, readProject, runBridge, startTolvik, workFolder } from './harness.mjs';

test('restore with an open project offers the restored version', { skip: noDialogHook() }, async () => {
  const work = workFolder('restore');
  const data = join(work, 'data');
  const zip = join(work, 'before.zip');
  // A backup of the fresh sample, made before the window starts.
  const [backup] = runBridge(data, [['backup', [], [zip]]]);
  assert.equal(backup.projects, 1);
  const app = await startTolvik('restore', { work });
  const { page } = app;
  try {
    await page.click('#nav-design');
    await app.typeInto('#design-name', 'Cedar Court (renovated)');
    await app.ctrl('s');
    await app.waitText('#message', /Saved/);

    app.answerDialogs(zip);
    await app.menu('restore');
    assert.equal(await app.dialogTitle(), 'Restore from a backup');
    await app.dialogButton('Choose the backup…');
    await page.waitForFunction(() => document.querySelector('.dialog h2')?.textContent === 'The open project was replaced', { timeout: 30000 });
    assert.match(await app.text('#message'), /Restored 1 project/);
    await app.shot('restore-offer');
    await app.dialogButton('Open the restored version');
    await app.waitText('#project-name', /^Cedar Court Apartments$/);
    assert.equal(await page.$('#unsaved'), null);
    assert.equal(readProject(app.data, 'Cedar_Court_Apartments.json').name, 'Cedar Court Apartments');
    const log = app.dialogLog();
    assert.equal(log.length, 1);
    assert.equal(log[0].save, false);
  } finally {
    await app.stop();
  }
});

const HOSTILE = '<img src=x onerror="window.pwned=1"><script>window.pwned=2</script><b>bold</b>';

test('markup and script in a project and the keyway table show as text everywhere', { skip: cannotRun() }, async () => {
  const work = workFolder('hostile');
  const data = join(work, 'data');
  // Seed the data folder as a start would, then plant the hostile files.
  runBridge(data, [['keyways', []]]);
  const table = JSON.parse(readFileSync(join(data, 'keyways.json'), 'utf8'));
  table.keyways.EVIL = { ...table.keyways.SC1, name: `Evil ${HOSTILE}`, label: `Evil label ${HOSTILE}`, blank: HOSTILE, note: HOSTILE };
  writeFileSync(join(data, 'keyways.json'), JSON.stringify(table, null, 2));
  mkdirSync(join(data, 'projects'), { recursive: true });
  const sample = JSON.parse(readFileSync(join(data, 'projects', 'Cedar_Court_Apartments.json'), 'utf8'));
  const evil = {
    ...sample,
    name: `Hostile ${HOSTILE}`,
    notes: HOSTILE,
    prepared_by: HOSTILE,
    system: { ...sample.system, keyway: 'EVIL', coding: { enabled: true, building: '<i>1</i>', sep: '', tmk_code: '<u>T</u>' } },
    labels: { 'CK 1': { door: HOSTILE, issued_to: HOSTILE, notes: HOSTILE } },
    file: 'Hostile.json',
  };
  writeFileSync(join(data, 'projects', 'Hostile.json'), JSON.stringify(evil, null, 2));
  writeFileSync(join(data, 'settings.json'), JSON.stringify({ last_project: 'Hostile.json', last_view: 'design' }));

  const app = await startTolvik('hostile', { work });
  const { page } = app;
  const injected = () => page.evaluate(() => ({
    pwned: window.pwned ?? null,
    elements: document.querySelectorAll('#root img[src="x"], #root script, #root b, #root i, #root u').length,
  }));
  try {
    assert.equal(await app.text('#project-name'), `Hostile ${HOSTILE}`);
    await page.waitForFunction(() => document.querySelector('.header').dataset.keys === '41');
    assert.equal(await page.$eval('#design-name', (i) => i.value), `Hostile ${HOSTILE}`);
    assert.match(await page.$eval('#design-keyway', (s) => s.selectedOptions[0].textContent), /^Evil label <img src=x/);
    await app.waitText('.code-preview', /<u>T<\/u>/);
    assert.deepEqual(await injected(), { pwned: null, elements: 0 });
    await app.shot('hostile-design');
    for (const view of ['projects', 'schedule', 'pinning', 'order', 'keyways', 'decoder']) {
      // Filled in first: the texts that come with the back end's answers are checked too.
      await app.showView(view);
      assert.deepEqual(await injected(), { pwned: null, elements: 0 }, `the ${view} view`);
    }
    await page.click('#nav-projects');
    await app.waitText('.projects-table', /Hostile <img src=x/);
    await app.shot('hostile-projects');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
