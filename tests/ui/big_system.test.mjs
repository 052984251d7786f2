// System B (101,011 keys) in the real window, opened once: the design stays in the back end and the
// page reads what is in sight. The holder's name in a label finds its key, the far end of the
// schedule scrolls into sight, every view shows it, and the page process stays far below what
// holding the whole design took (over 500 MB).
import test from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { cannotRun, startTolvik, waitDrawn, workFolder } from './harness.mjs';
import { project, sampleProject, systemB, writeProjects } from './key_fixtures.mjs';

const BODY = '.schedule-grid .vtable-body';

/** The first cell (the key id) of each schedule row drawn, once the rows in sight are drawn. */
async function idsInSight(page) {
  await waitDrawn(page, BODY, '[role="row"]');
  return page.$$eval(`${BODY} [role="row"]`, (rows) => rows.map((r) => r.querySelector('[role="cell"]').textContent.trim()));
}

async function filterTo(app, text, count) {
  await app.page.$eval('.key-filter', (f, t) => {
    f.value = t;
    f.dispatchEvent(new Event('input', { bubbles: true }));
    f.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  }, text);
  await app.page.waitForFunction((t, c) => {
    const n = document.querySelector('#schedule-count');
    return n?.dataset.filter === t && n.textContent === c;
  }, { timeout: 30000 }, text, count);
}

test('system B: filtered by a holder, scrolled to its end, toggled with its labels, every view shown', { skip: cannotRun() }, async () => {
  const work = workFolder('big-system');
  const data = join(work, 'data');
  const labels = { 'M2-1': { door: 'Boiler room', issued_to: 'Zoë Brandt' }, 'CK 11': { door: 'Room 11', issued_to: 'Ida Lund' } };
  writeProjects(data, sampleProject(), project('System B', 'system_b.json', systemB(), labels));
  writeFileSync(join(data, 'settings.json'), JSON.stringify({ last_project: 'system_b.json', last_view: 'schedule' }));
  const app = await startTolvik('big-system', { work });
  const { page } = app;
  try {
    await app.waitText('#schedule-count', /^101,011 keys$/, 60000);
    assert.equal(await page.$eval('.header', (h) => h.dataset.keys), '101011');

    // The filter runs in the back end over every key, the labels the page holds included.
    await filterTo(app, 'zoë', '1 of 101,011 keys');
    assert.deepEqual(await idsInSight(page), ['M2-1']);
    await filterTo(app, 'CK 5000', '11 of 101,011 keys');
    assert.deepEqual((await idsInSight(page)).slice(0, 2), ['CK 5000', 'CK 50000']);
    await filterTo(app, '', '101,011 keys');

    // The far end: the last key, drawn from the rows read for that place alone.
    await page.$eval(BODY, (b) => { b.scrollTop = b.scrollHeight; });
    assert.equal((await idsInSight(page)).at(-1), 'CK 100000');

    // A toggle that renumbers a labelled change key asks first, rebuilds the whole system from one
    // answer, and one undo puts system and labels back.
    await filterTo(app, 'ida', '1 of 101,011 keys');
    assert.deepEqual(await idsInSight(page), ['CK 11']);
    await app.showView('design');
    await page.click('tr[data-chamber="5"] .toggle[aria-label^="Depth 9,"]');
    assert.equal(await app.dialogTitle(), 'Labels follow their keys');
    const moves = await page.$$eval('#label-moves li', (l) => l.map((x) => x.textContent));
    // Fewer change keys per master restamp every key (narrower numbers); CK 11 (00010) becomes CK 10.
    assert.deepEqual(moves, [
      'M2-1 · 101000000 · 04130 → M2-1 · 10100000 · 04130 (Boiler room, Zoë Brandt)',
      'CK 11 · 101001011 · 00010 → CK 10 · 10100110 · 00010 (Room 11, Ida Lund)',
    ]);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('.header').dataset.keys === '91011', { timeout: 30000 });
    await app.showView('schedule');
    await filterTo(app, 'ida', '1 of 91,011 keys');
    const [after] = await idsInSight(page);
    assert.equal(after, 'CK 10');
    await page.focus(BODY);
    await app.ctrl('z');
    await filterTo(app, 'ida', '1 of 101,011 keys');
    assert.deepEqual(await idsInSight(page), ['CK 11']);
    await filterTo(app, '', '101,011 keys');

    for (const view of ['pinning', 'lockchart', 'order', 'audit', 'design', 'schedule']) await app.showView(view);
    assert.equal(await page.$eval('#schedule-count', (n) => n.textContent), '101,011 keys');

    const memory = app.pageMemory();
    console.log(`page process with system B open: ${memory.rss.toFixed(0)} MiB, at most ${memory.peak.toFixed(0)} MiB`);
    assert.ok(memory.peak < 300, `the page process took ${memory.peak.toFixed(0)} MiB with system B open`);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
