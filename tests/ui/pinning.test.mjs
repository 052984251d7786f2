// The Pinning view in the real window: the blocks and the pin kit agree with the back end's
// build answer for the sample, and the filter narrows the blocks.
import test from 'node:test';
import assert from 'node:assert/strict';
import { cannotRun, runBridge, startTolvik, waitDrawn, workFolder } from './harness.mjs';
import { project, sampleProject, sampleSystem, writeProjects } from './key_fixtures.mjs';

const chamber = (role, opts = []) => ({ role, opts });
/** Four levels, 3 entry doors and 144 room cylinders: more locks than one window of rows. */
function towerSystem() {
  return {
    keyway: 'SC1', levels: 4, tmk: [2, 4, 1, 3, 0],
    chambers: [chamber(2, [4, 6, 8]), chamber(3, [0, 2, 6, 8]), chamber(1), chamber(4, [5, 7, 9]), chamber(4, [2, 4, 6, 8])],
    coding: { enabled: true, building: '1', sep: '', tmk_code: '' },
  };
}

/** A block as the page shows it: label, bitting line, stack rows (name and cells) and footer. */
async function readBlock(page, label) {
  await page.$eval('.cyl-list', (list) => { list.scrollTop = 0; });
  for (let tries = 0; tries < 60; tries += 1) {
    // The list draws the blocks of a new place a frame after the scroll: read once it has.
    await waitDrawn(page, '.cyl-list', '.cyl-list > div > *');
    const block = await readShown(page, label);
    if (block) return block;
  }
  return null;
}
/** The block when it is drawn; otherwise the list is scrolled on and null given. */
function readShown(page, label) {
  return page.evaluate((l) => {
    const list = document.querySelector('.cyl-list');
    const el = document.querySelector(`.cyl[data-label="${l}"]`);
    if (!el) { list.scrollTop += 200; return null; }
    return {
      sub: el.querySelector('.bit').textContent,
      rows: [...el.querySelectorAll('tbody tr')].map((tr) => [...tr.children].map((c) => c.textContent)),
      foot: el.querySelector('.foot').textContent,
    };
  }, label);
}

/** The stack rows a cylinder record gives: top row first, bottom pins last. */
function expectedRows(cyl) {
  const names = ['bottom pin', 'master pin', '2nd master', '3rd master', '4th master'];
  const out = [];
  for (let r = cyl.rows - 1; r >= 0; r -= 1) {
    out.push([names[r], ...cyl.chambers.map((c) => String(r === 0 ? c.bottom : (c.wafers[r - 1] ?? '')))]);
  }
  return out;
}

test('pinning: blocks and kit match the build answer; the filter narrows them', { skip: cannotRun() }, async (t) => {
  const work = workFolder('pinning');
  writeProjects(`${work}/data`, sampleProject(), project('Tower', 'Tower.json', towerSystem(), { 'CK 144': { door: 'Roof 4' } }));
  const [built, tower] = runBridge(`${work}/data`, [['build', [sampleSystem()]], ['build', [towerSystem()]]]);
  const app = await startTolvik('pinning', { work });
  const { page } = app;
  try {
    await page.click('#nav-pinning');
    await app.waitText('#pinning-count', /^40 cylinders$/);

    await t.test('cylinder 111 and entry 110 read as the build answer', async () => {
      for (const label of ['111', 'Entry 110']) {
        const cyl = [...built.pinning, ...built.doors].find((c) => c.label === label);
        const block = await readBlock(page, label);
        assert.ok(block, `${label} is shown`);
        assert.deepEqual(block.rows, expectedRows(cyl), label);
        assert.match(block.sub, new RegExp(`^${cyl.sub}`));
        assert.equal(block.foot, `opens: ${cyl.opens}keys/lock: ${cyl.phantom}`);
      }
      // Worked by hand: 111 (40132 under 110) takes wafers of 2, 4 and 2 over bottoms 2 0 1 3 0.
      const b = await readBlock(page, '111');
      assert.deepEqual(b.rows, [['master pin', '2', '4', '', '', '2'], ['bottom pin', '2', '0', '1', '3', '0']]);
      assert.equal(b.foot, 'opens: TMK, 110, 111keys/lock: 8');
      assert.match(b.sub, /Apt 1 - bedroom A/, 'a room block names its door');
    });

    const kitRows = () => page.$$eval('.kit-table tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
    await t.test('the pin kit carries the build answer counts', async () => {
      const kit = await kitRows();
      const want = built.kit.bottoms.map((b, i) => {
        const m = built.kit.masters[i];
        return [`#${b.depth}`, String(b.count), m ? `${m.steps} steps` : '', m ? String(m.count) : ''];
      });
      assert.deepEqual(kit.map((r) => [r[0], r[1], r[2], r[4]]), want);
      assert.deepEqual([kit[0][0], kit[0][1], kit[0][2], kit[0][4]], ['#0', '50', '2 steps', '80']);
      assert.equal(await app.text('#kit-cylinders'), '40');
    });

    await t.test('the pin kit gives each wafer length in inches, under a comma-decimal locale too', async () => {
      const kit = await kitRows();
      assert.deepEqual(kit.slice(0, 4).map((r) => r[3]), built.kit.masters.map((m) => `${m.inches.toFixed(3)} in`));
      assert.deepEqual(kit.slice(0, 4).map((r) => r[3]), ['0.030 in', '0.060 in', '0.090 in', '0.120 in']);
    });

    await t.test('the filter keeps the locks of matching keys and doors', async () => {
      const cases = [['bedroom', '4 of 40', ['111', '112', '113', '114']], ['entry 12', '1 of 40', ['Entry 120']],
        ['m2-3', '1 of 40', ['Entry 130']]];
      for (const [filter, count, labels] of cases) {
        await page.$eval('.key-filter', (el) => { el.focus(); el.select(); });
        await page.keyboard.type(filter);
        await page.keyboard.press('Enter');
        await app.waitText('#pinning-count', new RegExp(`^${count} cylinders$`));
        assert.deepEqual(await page.$$eval('.cyl', (l) => l.map((x) => x.dataset.label)), labels, filter);
      }
      await page.$eval('.key-filter', (el) => { el.focus(); el.select(); });
      await page.keyboard.press('Backspace');
      await app.waitText('#pinning-count', /^40 cylinders$/);
      assert.deepEqual(await app.checkAccessibility('#view'), []);
      await app.shot('pinning');
    });

    await t.test('more locks than one window; a new design keeps the place; the last room reads as the build answer', async () => {
      await page.click('#nav-projects');
      await page.click('button[aria-label="Open Tower"]');
      await app.waitText('#project-name', /^Tower$/);
      // Depth 8 of chamber 5 dropped: a quarter fewer rooms, then undone from the scrolled list.
      await page.click('#nav-design');
      await page.click('tr[data-chamber="5"] .toggle[aria-label^="Depth 8,"]');
      assert.equal(await app.dialogTitle(), 'Labels follow their keys', 'CK 144 and its label leave the system');
      await app.dialogButton('Apply');
      await page.click('#nav-pinning');
      await app.waitText('#pinning-count', /^111 cylinders$/);
      const bottom = () => page.$eval('.cyl-list', (list) => { list.scrollTop = list.scrollHeight; return list.scrollTop; });
      const fewer = await bottom();
      await waitDrawn(page, '.cyl-list', '.cyl-list > div > *');
      await page.click('.cyl-list');
      await app.ctrl('z');
      await app.waitText('#pinning-count', /^147 cylinders$/);
      assert.equal(await page.$eval('.cyl-list', (list) => list.scrollTop), fewer, 'the list stays where it was');

      const last = tower.pinning[tower.pinning.length - 1];
      await bottom();
      await page.waitForSelector(`.cyl[data-label="${last.label}"]`);
      const block = await readShown(page, last.label);
      assert.deepEqual(block.rows, expectedRows(last));
      assert.equal(block.sub, `${last.sub} · Roof 4`, 'its door from the label of its key');
      assert.equal(block.foot, `opens: ${last.opens}keys/lock: ${last.phantom}`);
      assert.equal(await page.$('.cyl-wait'), null, 'every block in sight drawn');
    });
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
