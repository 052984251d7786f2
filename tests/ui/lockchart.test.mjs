// The Lock chart in the real window: every mark (and every missing mark) in the sample's chart
// agrees with what the build answer says each key opens; it follows the Schedule's filter and has
// a print layout.
import test from 'node:test';
import assert from 'node:assert/strict';
import { cannotRun, runBridge, startTolvik, workFolder } from './harness.mjs';
import { sampleProject, sampleSystem, writeProjects } from './key_fixtures.mjs';

/** What the schedule says: key id -> the set of lock labels it opens (room codes and entry doors). */
function opensByKey(built) {
  const byId = new Map(built.nodes.map((n) => [n.id, n]));
  const out = new Map();
  for (const n of built.nodes) {
    const rooms = n.kind === 'Change' ? [n.code] : n.opens;
    let group = n;
    while (group.level > 2) group = byId.get(group.parent);
    const doors = n.level === 1 ? built.doors.map((d) => d.label) : [`Entry ${group.code}`];
    out.set(n.id, new Set([...rooms, ...doors]));
  }
  return out;
}

/** The cells in sight: row keys, column locks and the marks among them. */
function inSight(page) {
  return page.evaluate(() => ({
    keys: [...document.querySelectorAll('.row-head')].map((r) => r.textContent.split(' · ')[0]),
    locks: [...document.querySelectorAll('.col-head')].map((c) => c.textContent),
    marks: [...document.querySelectorAll('.mark')].map((m) => `${m.dataset.key}|${m.dataset.lock}`),
  }));
}

/** Scrolls the chart and waits until the cells drawn cover what is in sight: the chart draws the
 *  cells of the new place a frame after the scroll, so reading at once finds the old ones. */
async function scrollChart(page, top, left) {
  await page.$eval('.chart-scroll', (el, y, x) => { el.scrollTop = y; el.scrollLeft = x; }, top, left);
  await page.waitForFunction(() => {
    const el = document.querySelector('.chart-scroll');
    const box = (s) => el.querySelector(s).getBoundingClientRect();
    const sight = el.getBoundingClientRect();
    const rows = [...el.querySelectorAll('.row-head')].map((r) => r.getBoundingClientRect());
    const cols = [...el.querySelectorAll('.col-head')].map((c) => c.getBoundingClientRect());
    if (!rows.length || !cols.length) return false;
    // In sight: below the column heads and right of the row heads, within the box and the chart.
    const body = box('.chart-body');
    const top = box('.chart-head').bottom;
    const bottom = Math.min(sight.bottom, body.bottom);
    const left = box('.chart-rowheads').right;
    const right = Math.min(sight.right, body.right);
    return Math.min(...rows.map((r) => r.top)) <= top + 1 && Math.max(...rows.map((r) => r.bottom)) >= bottom - 1
      && Math.min(...cols.map((c) => c.left)) <= left + 1 && Math.max(...cols.map((c) => c.right)) >= right - 1;
  });
}

test('lock chart: marks agree with the schedule; filter; print layout', { skip: cannotRun() }, async (t) => {
  const work = workFolder('lockchart');
  writeProjects(`${work}/data`, sampleProject());
  const [built] = runBridge(`${work}/data`, [['build', [sampleSystem()]]]);
  const opens = opensByKey(built);
  const app = await startTolvik('lockchart', { work });
  const { page } = app;
  try {
    await page.click('#nav-lockchart');
    await app.waitText('#chart-count', /^41 keys × 40 locks$/);

    await t.test('every cell in the chart agrees with what each key opens', async () => {
      const seenKeys = new Set();
      const seenLocks = new Set();
      for (const [top, left] of [[0, 0], [1e6, 0], [0, 1e6], [1e6, 1e6]]) {
        await scrollChart(page, top, left);
        const v = await inSight(page);
        const marks = new Set(v.marks);
        for (const k of v.keys) {
          seenKeys.add(k);
          for (const l of v.locks) {
            seenLocks.add(l);
            assert.equal(marks.has(`${k}|${l}`), opens.get(k).has(l), `${k} × ${l}`);
          }
        }
      }
      assert.equal(seenKeys.size, 41, 'scrolling reaches every key');
      assert.equal(seenLocks.size, 40, 'scrolling reaches every lock');
      assert.deepEqual(await app.checkAccessibility('#view'), []);
      await scrollChart(page, 0, 0);
      await app.shot('lockchart');
    });

    await t.test('the chart follows the filter set in the Schedule', async () => {
      await page.click('#nav-schedule');
      await page.$eval('.key-filter', (el) => el.focus());
      await page.keyboard.type('M2-2');
      await page.keyboard.press('Enter');
      await page.click('#nav-lockchart');
      await app.waitText('#chart-count', /^1 keys × 5 locks$/);
      const v = await inSight(page);
      assert.deepEqual(v.locks, ['Entry 120', '121', '122', '123', '124']);
      assert.deepEqual(v.marks.length, 5);
    });

    await t.test('printing shows only the chart, as a plain table', async () => {
      await page.evaluate(() => { window.print = () => { document.documentElement.dataset.printed = 'yes'; }; });
      await app.clickText('.chart-bar button', 'Print…');
      await page.waitForFunction(() => document.documentElement.dataset.printed === 'yes');
      await page.emulateMediaType('print');
      const shown = await page.evaluate(() => ({
        root: getComputedStyle(document.getElementById('root')).display,
        rows: [...document.querySelectorAll('#print-root tbody tr')].map((tr) => [...tr.children].map((c) => c.textContent).join(' ')),
      }));
      assert.equal(shown.root, 'none');
      assert.deepEqual(shown.rows, ['M2-2 120 ● ● ● ● ●']);
      await app.shot('lockchart-print');
      await page.emulateMediaType(null);
    });
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
