// The design view in the real window: a system from a new project to a saved file and back, undo
// and redo, "Plan it for me", locking, and the unsaved-changes prompt.
import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { cannotRun, noKeyboard, readProject, startTolvik } from './harness.mjs';

const role = (n) => `select[aria-label="Role of chamber ${n}"]`;
const toggles = (n) => `tr[data-chamber="${n}"] .toggle`;

async function toggle(app, chamber, depth) {
  await app.clickText(toggles(chamber), String(depth));
}

async function summary(page) {
  return page.$$eval('#design-summary div', (rows) => Object.fromEntries(rows.map((r) => [r.children[0].textContent, r.children[1].textContent])));
}

/** The key tree's lines as drawn: id and count. */
const treeLines = () => [...document.querySelectorAll('.tree .tree-id')]
  .map((el) => [el.textContent, el.parentElement.querySelector('.tree-count')?.textContent ?? '']);

/** Waits until the tree reads `want`: the keys beneath an opened key come from the back end after
 *  it is drawn. */
async function waitTree(page, want) {
  await page.waitForFunction(`JSON.stringify((${treeLines})()) === ${JSON.stringify(JSON.stringify(want))}`, { timeout: 10000 })
    .catch(async () => assert.deepEqual(await page.evaluate(treeLines), want));
}

/** Opens the key `id` of the tree from the keyboard. */
async function openKey(page, id) {
  await page.evaluate((k) => [...document.querySelectorAll('.tree-toggle')].find((b) => b.querySelector('.tree-id').textContent === k).focus(), id);
  await page.keyboard.press('Enter');
}

test('a new project designed, saved, reopened; undo and redo', { skip: cannotRun() }, async () => {
  const app = await startTolvik('design');
  const { page } = app;
  try {
    await app.clickText('button', 'New project');
    await page.waitForSelector('#design-name');
    assert.equal(await page.$eval('#design-keyway', (s) => s.value), 'SC1', 'a new project starts on the first keyway');
    assert.equal(await page.$eval('#design-levels', (s) => s.value), '3');
    assert.ok(await page.$('#unsaved'), 'a new project is unsaved');
    await app.typeInto('#design-name', 'Harbour Lofts');
    await app.waitText('#project-name', /^Harbour Lofts$/);

    let seen = await app.designsShown();
    await page.select(role(1), '2');
    await page.select(role(5), '3');
    await toggle(app, 1, 6);
    await toggle(app, 1, 4); // the user's order: 6 before 4
    await toggle(app, 5, 2);
    await toggle(app, 5, 4);
    await toggle(app, 5, 6);
    await app.waitDesign(seen);
    await page.waitForFunction(() => document.querySelector('.header').dataset.keys === '9');
    await page.waitForSelector('#design-summary[aria-busy="false"]');
    assert.deepEqual(await summary(page), {
      'Top master': '1', 'Masters, level 2': '2', 'Change keys': '6', Cylinders: '6', 'Entry doors': '2', 'Master wafers': '20',
    });
    const checks = await page.$$eval('.chambers td.setup-check', (cells) => cells.map((c) => c.textContent));
    assert.deepEqual(checks, ['OK', 'constant', 'constant', 'constant', 'OK']);
    await waitTree(page, [['TMK', '2 masters, 6 change keys'], ['M2-1', '3 keys'], ['M2-2', '3 keys']]);
    await openKey(page, 'M2-2');
    await waitTree(page, [['TMK', '2 masters, 6 change keys'], ['M2-1', '3 keys'], ['M2-2', '3 keys'], ['CK 4', ''], ['CK 5', ''], ['CK 6', '']]);

    // Undo takes back the newest step (depth 6 of chamber 5), redo brings it again.
    await page.click('.design-side');
    seen = await app.designsShown();
    await app.ctrl('z');
    await page.waitForFunction(() => document.querySelector('.header').dataset.keys === '7');
    await waitTree(page, [['TMK', '2 masters, 4 change keys'], ['M2-1', '2 keys'], ['M2-2', '2 keys']]);
    await app.ctrl('y');
    await page.waitForFunction(() => document.querySelector('.header').dataset.keys === '9');
    assert.ok(await app.designsShown() > seen);

    await app.ctrl('s');
    await app.waitText('#message', /Saved "Harbour Lofts" as Harbour_Lofts\.json/);
    assert.equal(await page.$('#unsaved'), null);
    const saved = readProject(app.data, 'Harbour_Lofts.json');
    assert.equal(saved.name, 'Harbour Lofts');
    assert.deepEqual(saved.system.chambers, [
      { role: 2, opts: [6, 4] }, { role: 1, opts: [] }, { role: 1, opts: [] }, { role: 1, opts: [] }, { role: 3, opts: [2, 4, 6] },
    ]);
    assert.deepEqual(saved.system.tmk, [2, 4, 1, 3, 0]);
    assert.equal(saved.modified, '2025-03-05 14:30');
    assert.equal(saved.created, '2025-03-05 14:30');
    assert.equal(saved.file, 'Harbour_Lofts.json');

    // Another project, then back: the saved design comes back as it was.
    await page.click('#nav-projects');
    await app.waitText('.projects-table', /Harbour Lofts/);
    await page.click('button[aria-label="Open Cedar Court Apartments"]');
    await app.waitText('#project-name', /^Cedar Court Apartments$/);
    await page.click('#nav-projects');
    await page.click('button[aria-label="Open Harbour Lofts"]');
    await app.waitText('#project-name', /^Harbour Lofts$/);
    await page.waitForFunction(() => document.querySelector('.header').dataset.keys === '9');
    assert.equal(await page.$eval(role(5), (s) => s.value), '3');
    const on = await page.$$eval(`${toggles(1)}[aria-pressed="true"]`, (b) => b.map((x) => x.textContent));
    assert.deepEqual(on, ['42', '61'], 'pressed depths show their place in the order');
    assert.deepEqual(await app.checkAccessibility(), []);
    await app.shot('design');
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});

test('plan it for me: preview, apply as one step, discard', { skip: cannotRun() }, async () => {
  const app = await startTolvik('plan');
  const { page } = app;
  try {
    await app.clickText('button', 'New project');
    await page.waitForSelector('#plan-for-me');
    await page.click('#plan-for-me');
    assert.equal(await app.dialogTitle(), 'Plan it for me');
    await app.typeInto('input[data-level="2"]', '7');
    await app.typeInto('input[data-level="3"]', '4');
    await app.dialogButton('Plan');
    await app.waitText('.plan-preview', /Proposed plan/);
    const notes = await page.$$eval('.plan .notes li', (l) => l.map((x) => x.textContent));
    assert.deepEqual(notes, [
      'Level 2: 8 slots generated for 7 asked - 1 spare.',
      'Chambers 3, 4 left constant - no master pin there, so fewer phantom keys.',
    ]);
    assert.match(await app.text('.plan-counts'), /Level 2: 8 per key above, 8 in all.*Level 3: 4 per key above, 32 in all/);
    assert.deepEqual(await app.checkAccessibility(), []);
    await app.shot('plan');

    // Discard leaves the chambers as they were.
    await app.dialogButton('Discard');
    assert.equal(await page.$eval(role(1), (s) => s.value), '1');

    await page.click('#plan-for-me');
    await app.dialogButton('Plan');
    await app.waitText('.plan-preview', /Proposed plan/);
    const seen = await app.designsShown();
    await app.dialogButton('Apply the plan');
    await app.waitDesign(seen);
    await page.waitForFunction(() => document.querySelector('.header').dataset.keys === '41');
    assert.deepEqual(await page.$$eval('.chambers select[aria-label^="Role"]', (s) => s.map((x) => x.value)), ['2', '2', '1', '1', '3']);
    // The whole plan is one step.
    await page.click('.design-side');
    await app.ctrl('z');
    await page.waitForFunction(() => [...document.querySelectorAll('.chambers select[aria-label^="Role"]')].every((s) => s.value === '1'));
    await app.waitText('#message', /Undone: Plan the system/);
  } finally {
    await app.stop();
  }
});

test('lock makes the project read-only; unlock asks first', { skip: cannotRun() }, async () => {
  const app = await startTolvik('lock');
  const { page } = app;
  try {
    await page.click('#nav-design');
    await page.waitForSelector('#design-name');
    await app.clickText('.header-actions button', 'Lock…');
    assert.equal(await app.dialogTitle(), 'Lock the project');
    await app.dialogButton('Lock');
    await app.waitText('#locked', /LOCKED 05 Mar 2025/);
    let file = readProject(app.data, 'Cedar_Court_Apartments.json');
    assert.equal(file.locked, true);
    assert.equal(file.locked_at, '05 Mar 2025');
    assert.equal(await page.$eval('#design-name', (i) => i.matches(':disabled')), true);
    assert.equal(await page.$eval(role(1), (s) => s.matches(':disabled')), true);
    await app.shot('design-locked');

    await app.clickText('.header-actions button', 'Unlock…');
    assert.equal(await app.dialogTitle(), 'Unlock the project');
    await app.dialogButton('Cancel');
    assert.ok(await page.$('#locked'), 'cancelling keeps the lock');
    await app.clickText('.header-actions button', 'Unlock…');
    await app.dialogButton('Unlock');
    await page.waitForFunction(() => !document.querySelector('#locked'));
    file = readProject(app.data, 'Cedar_Court_Apartments.json');
    assert.equal(file.locked, false);
    assert.equal(file.locked_at, '');
    assert.equal(await page.$eval('#design-name', (i) => i.matches(':disabled')), false);
  } finally {
    await app.stop();
  }
});

test('unsaved changes: Cancel keeps them, Save writes them, Discard drops them', { skip: cannotRun() }, async () => {
  const app = await startTolvik('unsaved');
  const { page } = app;
  try {
    await page.click('#nav-design');
    await app.typeInto('#design-name', 'Cedar Court West');
    await page.waitForSelector('#unsaved');

    await app.menu('new');
    assert.equal(await app.dialogTitle(), 'Unsaved changes');
    assert.match(await app.text('.dialog-body'), /"Cedar Court West" has changes that are not saved/);
    await app.shot('unsaved-prompt');
    await app.dialogButton('Cancel');
    assert.equal(await app.text('#project-name'), 'Cedar Court West');

    await app.menu('new');
    await app.dialogButton('Save');
    await app.waitText('#project-name', /^New project$/);
    // The sample keeps its file name: renaming a project does not rename its file.
    assert.equal(readProject(app.data, 'Cedar_Court_Apartments.json').name, 'Cedar Court West');

    await app.typeInto('#design-name', 'Scratch');
    await app.menu('new');
    await app.dialogButton('Discard');
    await app.waitText('#project-name', /^New project$/);
    assert.ok(!existsSync(join(app.data, 'projects', 'Scratch.json')));

    // The menu's shortcuts, from the back end's table, save a new project once per press: a second
    // save of it would make a second file. A key pressed on the keyboard is the window menu's (the
    // page never sees it); one sent straight into the page is the page's own handler's.
    const saved = [];
    if (!noKeyboard()) {
      await app.typeInto('#design-name', 'Pier Nine');
      await page.waitForSelector('#unsaved');
      await app.pressOnKeyboard('Control_L+s');
      await app.waitText('#message', /Saved "Pier Nine" as Pier_Nine\.json/);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.lastMenu), 'save', 'the menu bar\'s key saved');
      saved.push('Pier_Nine.json');
      await app.ctrl('n');
      await app.waitText('#project-name', /^New project$/);
    }
    await app.typeInto('#design-name', 'Pier Ten');
    await page.waitForSelector('#unsaved');
    await app.ctrl('s');
    await app.waitText('#message', /Saved "Pier Ten" as Pier_Ten\.json/);
    assert.equal(await page.$('#unsaved'), null);
    saved.push('Pier_Ten.json');
    // Calls run in the order made: once the list shows the project, any second save has run too.
    await app.showView('projects');
    await app.waitText('.projects-table', /Pier Ten/);
    assert.deepEqual(readdirSync(join(app.data, 'projects')).filter((f) => f.startsWith('Pier_')).sort(), saved);
  } finally {
    await app.stop();
  }
});
