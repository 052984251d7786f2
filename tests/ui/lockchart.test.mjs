// The Lock chart in the real window: every mark (and every missing mark) in the sample's chart
// agrees with what the build answer says each key opens; it follows the Schedule's filter and has
// a print layout. A system of 5,000 keys is read a window at a time: its far corner agrees too,
// its columns narrow to the locks of the keys kept, and printing it whole is refused in words.
import test from 'node:test';
import assert from 'node:assert/strict';
import { cannotRun, runBridge, startTolvik, workFolder } from './harness.mjs';
import { largeSystem, project, sampleProject, sampleSystem, writeProjects } from './key_fixtures.mjs';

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

/** The keys a filter keeps (id, stamp code or bitting holds it, case ignored) and how many locks
 *  they open between them. */
function keptByFilter(built, opens, text) {
  const q = text.toLowerCase();
  const kept = built.nodes.filter((n) => `${n.id}\n${n.code}\n${n.bitting}`.toLowerCase().includes(q));
  const locks = new Set(kept.flatMap((n) => [...opens.get(n.id)]));
  return { keys: kept.length, locks: locks.size };
}

/** The cells in sight: row keys, column locks and the marks among them. */
function inSight(page) {
  return page.evaluate(() => ({
    keys: [...document.querySelectorAll('.row-head')].map((r) => r.textContent.split(' · ')[0]),
    locks: [...document.querySelectorAll('.col-head')].map((c) => c.textContent),
    marks: [...document.querySelectorAll('.mark')].map((m) => `${m.dataset.key}|${m.dataset.lock}`),
  }));
}

/** Scrolls the chart and waits until the cells drawn cover what is in sight and every key and lock
 *  among them has been read: the chart draws the cells of the new place a frame after the scroll,
 *  and a key or lock still being read (class "loading") once its window has come. */
async function scrollChart(page, top, left) {
  await page.$eval('.chart-scroll', (el, y, x) => { el.scrollTop = y; el.scrollLeft = x; }, top, left);
  await page.waitForFunction(() => {
    const el = document.querySelector('.chart-scroll');
    const box = (s) => el.querySelector(s).getBoundingClientRect();
    const sight = el.getBoundingClientRect();
    const rows = [...el.querySelectorAll('.row-head')].map((r) => r.getBoundingClientRect());
    const cols = [...el.querySelectorAll('.col-head')].map((c) => c.getBoundingClientRect());
    if (!rows.length || !cols.length || el.querySelector('.loading')) return false;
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

/** Scrolls to each place and checks every cell in sight against `opens`; gives the keys and locks seen. */
async function checkCells(page, opens, places) {
  const seenKeys = new Set();
  const seenLocks = new Set();
  for (const [top, left] of places) {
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
  return { keys: seenKeys, locks: seenLocks };
}

/** Types `text` into the shared filter box and waits for the chart's count. */
async function filterChart(app, text, count) {
  await app.page.$eval('.key-filter', (el) => { el.focus(); el.select(); });
  await app.page.keyboard.press('Backspace');
  if (text) await app.page.keyboard.type(text);
  await app.page.keyboard.press('Enter');
  await app.waitText('#chart-count', count);
}

test('lock chart: marks agree with the schedule; filter; print layout; a large system', { skip: cannotRun() }, async (t) => {
  const work = workFolder('lockchart');
  writeProjects(`${work}/data`, sampleProject(), project('Works', 'Works.json', largeSystem()));
  const [built, large] = runBridge(`${work}/data`, [['build', [sampleSystem()]], ['build', [largeSystem()]]]);
  const opens = opensByKey(built);
  const app = await startTolvik('lockchart', { work });
  const { page } = app;
  try {
    await page.click('#nav-lockchart');
    await app.waitText('#chart-count', /^41 keys × 40 locks$/);

    await t.test('every cell in the chart agrees with what each key opens', async () => {
      const seen = await checkCells(page, opens, [[0, 0], [1e6, 0], [0, 1e6], [1e6, 1e6]]);
      assert.equal(seen.keys.size, 41, 'scrolling reaches every key');
      assert.equal(seen.locks.size, 40, 'scrolling reaches every lock');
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
      await scrollChart(page, 0, 0);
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

    await t.test('a system of 5,000 keys: read in windows, filtered to the locks of its keys, too large to print whole', async () => {
      const largeOpens = opensByKey(large);
      const locks = large.doors.length + large.pinning.length;
      await page.click('#nav-projects');
      await page.waitForSelector('button[aria-label="Open Works"]');
      await page.click('button[aria-label="Open Works"]');
      await app.waitText('#project-name', /^Works$/);
      await page.click('#nav-lockchart');
      await filterChart(app, '', new RegExp(`^${large.nodes.length.toLocaleString('en')} keys × ${locks.toLocaleString('en')} locks$`));
      assert.ok(large.nodes.length > 5000);
      const seen = await checkCells(page, largeOpens, [[1e7, 1e7], [1e7, 0], [0, 1e7], [0, 0]]);
      assert.ok(seen.keys.has(large.nodes[large.nodes.length - 1].id), 'the last key is reached');
      assert.ok(seen.locks.has(large.pinning[large.pinning.length - 1].label), 'the last room is reached');

      await app.clickText('.chart-bar button', 'Print…');
      const size = `${large.nodes.length.toLocaleString('en')} keys × ${locks.toLocaleString('en')} locks`;
      await app.waitText('#message', new RegExp(`too large to print \\(${size}\\)\\. Filter it to at most 400 keys and 60 locks`));

      // The start of a sub-master's stamp code: it and its change keys, against their group's door
      // and their rooms; small enough to print.
      const text = large.nodes.find((n) => n.id === 'M3-57').code.slice(0, -2);
      const want = keptByFilter(large, largeOpens, text);
      await filterChart(app, text, new RegExp(`^${want.keys} keys × ${want.locks} locks$`));
      assert.ok(want.keys > 50 && want.locks > 50, text);
      await checkCells(page, largeOpens, [[0, 0], [1e7, 1e7]]);
      await page.evaluate(() => { delete document.documentElement.dataset.printed; });
      await app.clickText('.chart-bar button', 'Print…');
      await page.waitForFunction(() => document.documentElement.dataset.printed === 'yes');
      const printed = await page.evaluate(() => ({
        locks: [...document.querySelectorAll('#print-root thead th span')].map((c) => c.textContent),
        rows: [...document.querySelectorAll('#print-root tbody tr')].map((tr) => [...tr.children].map((c) => c.textContent)),
      }));
      assert.equal(printed.locks.length, want.locks);
      assert.equal(printed.rows.length, want.keys);
      for (const [key, , ...cells] of printed.rows) {
        assert.deepEqual(cells, printed.locks.map((l) => (largeOpens.get(key).has(l) ? '●' : '')), key);
      }
      assert.deepEqual(await app.checkAccessibility('#view'), []);
      await app.shot('lockchart-large');
    });
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
