// The design view's aids on a system whose keys file down into the masters and whose entry doors
// stack four master wafers in chamber 4: the interchange line counts the cut-down risks and is not
// drawn as sound, the depth toggles are marked by the rules each depth breaks, and stacks over the
// project's most master wafers per chamber are a warning in Design and marked in Pinning.
import test from 'node:test';
import assert from 'node:assert/strict';
import { cannotRun, readProject, startTolvik, workFolder } from './harness.mjs';
import { project, writeProjects } from './key_fixtures.mjs';

const chamber = (role, opts = []) => ({ role, opts });

/** SC4, three levels: chamber 1 (cut 3) and 2 at level 2, 4 and 5 at level 3, 3 and 6 constant. */
function systemX() {
  return {
    keyway: 'SC4', levels: 3, tmk: [3, 5, 2, 7, 4, 6],
    chambers: [chamber(2, [1, 5]), chamber(2, [3, 7]), chamber(1), chamber(3, [1, 3, 5, 9]), chamber(3, [2, 6]), chamber(1)],
    coding: { enabled: true, building: 'BH', sep: '-', tmk_code: '' },
  };
}

/** Chamber 1's toggles as the page draws them: depth -> its title, pressed and legal. */
function toggles(page) {
  return page.$$eval('tr[data-chamber="1"] .toggle', (buttons) => Object.fromEntries(buttons.map((b) => [b.firstChild.textContent, {
    title: b.title, label: b.getAttribute('aria-label'), on: b.getAttribute('aria-pressed') === 'true', legal: b.classList.contains('legal'),
  }])));
}

const line = (page) => page.$eval('#interchange', (el) => ({
  parts: [...el.children].map((c) => c.textContent.replace(/\s+/g, ' ').trim()), cutDown: el.dataset.cutDown, sound: el.classList.contains('sound'),
  green: !!el.querySelector('.ok-text'),
}));

test('system X: cut-down risks on the line, depth toggles by their rules, tall master stacks', { skip: cannotRun() }, async (t) => {
  const work = workFolder('design-aids');
  writeProjects(`${work}/data`, project('System X', 'System_X.json', systemX()));
  const app = await startTolvik('design-aids', { work });
  const { page } = app;
  try {
    await app.showView('design');

    await t.test('the interchange line counts the cut-down risks, names the worst and is not sound', async () => {
      await page.waitForSelector('#interchange[data-cut-down]');
      const shown = await line(page);
      assert.equal(shown.cutDown, '13');
      assert.deepEqual(shown.parts, [
        'Interchange: none',
        '! Cut-down risks: 13 keys can be filed down into a key of a higher level; the worst: M2-1 can become TMK',
        'See the audit',
      ]);
      assert.equal(shown.sound, false);
      assert.equal(shown.green, false, 'nothing of the line is green');
      assert.doesNotMatch(shown.parts.join(' '), /✓/);
    });

    await t.test('chamber 1 (top master cut 3, depths 1 and 5 taken): each toggle names the rule it breaks', async () => {
      const cut = 'within one step of the top master cut 3';
      const want = {
        0: 'Depth 0 is within one step of depth 1, already taken',
        1: 'Depth 1',
        2: `Depth 2 is ${cut}, and within one step of depth 1, already taken`,
        3: `Depth 3 is ${cut}`,
        4: `Depth 4 is ${cut}, and within one step of depth 5, already taken`,
        5: 'Depth 5',
        6: 'Depth 6 is within one step of depth 5, already taken',
        7: 'Depth 7', 8: 'Depth 8', 9: 'Depth 9',
      };
      const shown = await toggles(page);
      assert.deepEqual(Object.fromEntries(Object.entries(shown).map(([d, s]) => [d, s.title])), want);
      for (const [d, s] of Object.entries(shown)) assert.equal(s.legal, want[d] === `Depth ${d}`, `depth ${d}`);
      assert.equal(shown[3].label, `Depth 3, not legal here: ${cut}`);
      assert.equal(shown[1].label, 'Depth 1, taken first');
      assert.equal(await app.text('tr[data-chamber="1"] .setup-check'), 'OK', 'the check agrees: both taken depths are legal');

      // Taking 4 breaks two rules: it turns red, 5 is now too close to it, and the check says so.
      const seen = await app.designsShown();
      await app.clickText('tr[data-chamber="1"] .toggle', '4');
      await app.waitDesign(seen);
      const after = await toggles(page);
      assert.deepEqual([after[4].on, after[4].legal], [true, false]);
      assert.equal(after[5].title, 'Depth 5 is within one step of depth 4, already taken');
      assert.equal(await app.text('tr[data-chamber="1"] .setup-check'), 'option within 1 of the TMK cut');
      await app.shot('design-aids-depth-taken');
      await page.click('.design-side');
      await app.ctrl('z');
      await page.waitForFunction(() => document.querySelector('tr[data-chamber="1"] .setup-check')?.textContent === 'OK');
    });

    await t.test('stacks over three wafers: a warning in Design, the column marked in Pinning', async () => {
      assert.equal(await page.$eval('#max-wafers', (i) => i.value), '3', 'a project without the member takes 3');
      const warning = '4 cylinders have a chamber with more than 3 master wafers (the most: 4, in chamber 4 of Entry BH-1-0).';
      assert.equal(await app.text('#tall-stacks'), warning);
      assert.deepEqual(await app.checkAccessibility(), []);
      await page.$eval('#tall-stacks', (el) => el.scrollIntoView({ block: 'center' }));
      await app.shot('design-aids');

      await app.showView('pinning');
      await page.waitForSelector('.cyl.door[data-label="Entry BH-1-0"]');
      const heads = await page.$eval('.cyl.door[data-label="Entry BH-1-0"]', (el) => [...el.querySelectorAll('thead th')].slice(1)
        .map((th) => ({ tall: th.classList.contains('tall'), title: th.title, text: th.textContent })));
      assert.deepEqual(heads.map((h) => h.tall), [false, false, false, true, false, false]);
      assert.equal(heads[3].title, '4 master wafers, more than the 3 a chamber may hold');
      assert.equal(heads[3].text, '!C4, 4 master wafers, more than the 3 a chamber may hold');
      const cells = await page.$$eval('.cyl.door[data-label="Entry BH-1-0"] tbody tr', (rows) => rows.map((r) => r.cells[4].className));
      assert.ok(cells.every((c) => c.includes('tall')), 'the whole stack of chamber 4 is marked');
      assert.equal(await page.$('.cyl:not(.door) th.tall'), null, 'room cylinders hold one wafer at most');
      assert.equal(await app.text('#pinning-tall'), `!${warning} Such chambers are marked with "!".`);
      assert.deepEqual(await app.checkAccessibility(), []);
      await app.shot('design-aids-pinning');
    });

    await t.test('the most wafers: refused when not a whole number of 1 or more, raised, saved, undone', async () => {
      await app.showView('design');
      for (const [typed, why] of [['0', '"0" is not a whole number of 1 or more.'], ['-2', '"-2" is not a whole number of 1 or more.'],
        ['0.5', '"0.5" is not a whole number of 1 or more.'], ['', 'Enter how many master wafers a chamber may hold (1 or more).']]) {
        await app.typeInto('#max-wafers', typed);
        assert.equal(await app.text('#max-wafers-error'), why, `typed "${typed}"`);
        assert.equal(await page.$eval('#max-wafers', (i) => i.getAttribute('aria-invalid')), 'true');
      }
      assert.ok(await page.$('#tall-stacks'), 'a refused value leaves the warning as it was');
      await app.shot('design-aids-refused');

      await app.typeInto('#max-wafers', '4');
      await page.waitForFunction(() => !document.querySelector('#tall-stacks'));
      assert.equal(await page.$('#max-wafers-error'), null);
      await app.ctrl('s');
      await app.waitText('#message', /Saved "System X"/);
      assert.equal(readProject(app.data, 'System_X.json').max_wafers, 4);

      await page.click('.design-side');
      await app.ctrl('z');
      await page.waitForSelector('#tall-stacks');
      assert.equal(await page.$eval('#max-wafers', (i) => i.value), '3');
      assert.deepEqual(app.errors, []);
    });
  } finally {
    await app.stop();
  }
});
