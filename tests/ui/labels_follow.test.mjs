// Labels belong to physical keys: in the real window, a change of the system that gives a labelled
// key another id or stamp asks first, listing the keys, and on Apply the labels follow their keys
// by bitting in one undoable step; Cancel (or Escape) changes nothing; a typed building code is
// checked once the field is left. A project without labels edits with no question. The Keyways
// view opens on the open project's keyway.
import test from 'node:test';
import assert from 'node:assert/strict';
import { cannotRun, readProject, runBridge, startTolvik, waitDrawn, workFolder } from './harness.mjs';
import { project, writeProjects } from './key_fixtures.mjs';

const chamber = (role, opts = []) => ({ role, opts });

/** Three levels on SC4: 4 masters of 8 change keys, stamped BH-…; CK 3 is 132326, BH-1-3. */
function tenantSystem() {
  return {
    keyway: 'SC4', levels: 3, tmk: [3, 5, 2, 7, 4, 6],
    chambers: [chamber(2, [1, 5]), chamber(2, [3, 7]), chamber(1), chamber(3, [1, 3, 5, 9]), chamber(3, [2, 6]), chamber(1)],
    coding: { enabled: true, building: 'BH', sep: '-', tmk_code: '' },
  };
}
const TENANT = { door: 'Room 3', issued_to: 'A. Tenant' };
const FILE = 'Tenant_block.json';

/** The schedule's id, stamp, bitting, door and holder of each key in sight, by key id. */
async function scheduleRows(page) {
  await waitDrawn(page, '.schedule-grid .vtable-body', '[role="row"]');
  return page.$$eval('.schedule-grid .vtable-body [role="row"]', (list) => Object.fromEntries(list.map((r) => {
    const c = [...r.querySelectorAll('[role="cell"]')].map((x) => x.textContent.trim());
    return [c[0], [c[0], c[2], c[3], c[6], c[7]].join(' · ')];
  })));
}

const depth8 = 'tr[data-chamber="5"] .toggle';
const movesListed = (page) => page.$$eval('#label-moves li', (l) => l.map((x) => x.textContent));

test('labels follow their keys when the system changes', { skip: cannotRun() }, async (t) => {
  const work = workFolder('labels-follow');
  writeProjects(`${work}/data`, project('Tenant block', FILE, tenantSystem(), { 'CK 3': TENANT, 'CK 99': { door: 'Old room' } }));

  // The back end's own answers: adding depth 8 to chamber 5 makes the tenant's 132326 CK 4.
  const grown = tenantSystem();
  grown.chambers[4].opts.push(8);
  const [before, after] = runBridge(`${work}/data`, [['build', [tenantSystem()]], ['build', [grown]]]);
  const key = (d, id) => d.nodes.find((n) => n.id === id);
  assert.deepEqual([key(before, 'CK 3').bitting, key(before, 'CK 3').code], ['132326', 'BH-1-3']);
  assert.deepEqual([key(after, 'CK 4').bitting, key(after, 'CK 4').code], ['132326', 'BH-1-04']);
  assert.equal(key(after, 'CK 3').bitting, '132186');

  const app = await startTolvik('labels-follow', { work });
  const { page } = app;
  try {
    await app.showView('design');
    await page.waitForFunction(() => document.querySelector('.header').dataset.keys === '37');

    await t.test('growing the system lists the labelled key old -> new; Escape cancels it', async () => {
      await app.clickText(depth8, '8');
      assert.equal(await app.dialogTitle(), 'Labels follow their keys');
      // The label on an id that is no key of the system (CK 99) is not the user's concern here.
      assert.deepEqual(await movesListed(page), ['CK 3 · BH-1-3 · 132326 → CK 4 · BH-1-04 · 132326 (Room 3, A. Tenant)']);
      assert.deepEqual(await app.checkAccessibility('.dialog'), []);
      await app.shot('labels-follow-dialog');
      await page.keyboard.press('Escape');
      await app.waitText('#message', /Not changed: Chamber 5: add depth 8/);
      assert.equal(await page.$('.dialog'), null);
      assert.equal(await page.$eval(`${depth8}:last-child`, (b) => b.getAttribute('aria-pressed')), 'false');
      assert.equal(await page.$('#unsaved'), null, 'a cancelled change leaves the project as its file holds it');
      assert.equal(await page.$eval('.header', (h) => h.dataset.keys), '37');
    });

    await t.test('Apply moves the label to the key of the same bitting; one undo puts both back', async () => {
      await app.clickText(depth8, '8');
      await app.dialogTitle();
      await page.keyboard.press('Enter'); // Apply has the focus
      await page.waitForFunction(() => document.querySelector('.header').dataset.keys === '53');
      await app.showView('schedule');
      let rows = await scheduleRows(page);
      assert.equal(rows['CK 4'], 'CK 4 · BH-1-04 · 132326 · Room 3 · A. Tenant');
      assert.equal(rows['CK 3'], 'CK 3 · BH-1-03 · 132186 ·  · ');
      await app.ctrl('s');
      await page.waitForFunction(() => !document.querySelector('#unsaved'));
      let saved = readProject(app.data, FILE);
      assert.deepEqual(saved.labels, { 'CK 99': { door: 'Old room' }, 'CK 4': TENANT });
      assert.deepEqual(saved.system.chambers[4].opts, [2, 6, 8]);

      await page.focus('.schedule-grid .vtable-body');
      await app.ctrl('z');
      await app.waitText('#message', /Undone: Chamber 5: add depth 8/);
      await page.waitForFunction(() => document.querySelector('.header').dataset.keys === '37');
      rows = await scheduleRows(page);
      assert.equal(rows['CK 3'], 'CK 3 · BH-1-3 · 132326 · Room 3 · A. Tenant');
      assert.equal(rows['CK 4'], 'CK 4 · BH-1-4 · 132366 ·  · ');
      await app.ctrl('s');
      await page.waitForFunction(() => !document.querySelector('#unsaved'));
      saved = readProject(app.data, FILE);
      assert.deepEqual(saved.labels, { 'CK 3': TENANT, 'CK 99': { door: 'Old room' } });
      assert.deepEqual(saved.system.chambers[4].opts, [2, 6]);
    });

    await t.test('a typed building code is checked once, when the field is left', async () => {
      await app.showView('design');
      const building = '.coding input[type="text"]';
      const typeQX = async (leave) => {
        await page.click(building, { clickCount: 3 });
        await page.keyboard.type('QX');
        assert.equal(await page.$('.dialog'), null, 'no question while typing');
        await page.keyboard.press(leave);
        assert.equal(await app.dialogTitle(), 'Labels follow their keys');
      };
      // Left with Enter (the field keeps the focus) or Tab, then cancelled: the field shows BH again.
      for (const leave of ['Enter', 'Tab']) {
        await typeQX(leave);
        assert.deepEqual(await movesListed(page), ['CK 3 · BH-1-3 · 132326 → CK 3 · QX-1-3 · 132326 (Room 3, A. Tenant)']);
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => !document.querySelector('.dialog'));
        await app.waitText('#message', /Not changed: Change the building code/);
        assert.equal(await page.$eval(building, (i) => i.value), 'BH', `left with ${leave}: the field shows what the project holds`);
      }
      await typeQX('Tab');
      await app.dialogButton('Apply');
      await page.waitForFunction(() => /QX-1-1/.test(document.querySelector('.code-preview')?.textContent ?? ''));
      assert.ok(await page.$('#unsaved'));
      await app.ctrl('s');
      await page.waitForFunction(() => !document.querySelector('#unsaved'));
      const saved = readProject(app.data, FILE);
      assert.equal(saved.system.coding.building, 'QX');
      assert.deepEqual(saved.labels, { 'CK 3': TENANT, 'CK 99': { door: 'Old room' } }, 'a restamped key keeps its id and label');
    });

    await t.test('a labelled key whose bitting leaves the system is named, and its label dropped on Apply', async () => {
      await page.click('tr[data-chamber="5"] .toggle[aria-label^="Depth 2,"]'); // CK 3 is cut 2 in chamber 5
      await app.dialogTitle();
      assert.deepEqual(await movesListed(page), ['CK 3 · QX-1-3 · 132326 no longer in the system: its label is dropped (Room 3, A. Tenant)']);
      await app.dialogButton('Apply');
      await page.waitForFunction(() => document.querySelector('.header').dataset.keys === '21');
      await app.ctrl('s');
      await page.waitForFunction(() => !document.querySelector('#unsaved'));
      assert.deepEqual(readProject(app.data, FILE).labels, { 'CK 99': { door: 'Old room' } });
    });

    await t.test('the Keyways view opens on the open project\'s keyway', async () => {
      await app.showView('keyways');
      assert.equal(await page.$eval('.kw-list tr.current', (r) => r.dataset.id), 'SC4');
    });

    await t.test('a project without labels edits at once, with no question', async () => {
      await app.showView('projects');
      await app.clickText('button', 'New project');
      await page.waitForSelector('#design-name');
      await page.select('select[aria-label="Role of chamber 5"]', '3');
      await app.clickText('tr[data-chamber="5"] .toggle', '2');
      // The edit is made at the click: the toggle shows it before any design has come back.
      assert.equal(await page.$eval('tr[data-chamber="5"] .toggle[aria-pressed="true"]', (b) => b.textContent), '2');
      assert.equal(await page.$('.dialog'), null);
    });
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
