// The Schedule's columns in the real window at 1400 px: headers sort (mouse and keyboard, with
// aria-sort), edges resize (mouse and arrow keys), the layout outlasts a switch of view and a restart, masters
// show their own door when they have one, and long texts are whole on hover and in the key's panel.
import test from 'node:test';
import assert from 'node:assert/strict';
import { cannotRun, startTolvik, waitDrawn, workFolder } from './harness.mjs';
import { sampleProject, writeProjects } from './key_fixtures.mjs';

const BODY = '.schedule-grid .vtable-body';
const LONG_NOTE = 'Spare kept in the caretaker\'s safe, second shelf, envelope marked "block one"';

/** The key ids of the rows in sight, top to bottom. */
async function ids(page) {
  await waitDrawn(page, BODY, '[role="row"]');
  return page.$$eval(`${BODY} [role="row"]`, (rows) => rows
    .sort((a, b) => Number(a.getAttribute('aria-rowindex')) - Number(b.getAttribute('aria-rowindex')))
    .map((r) => r.querySelector('[role="cell"]').textContent.trim()));
}

/** Each header's title, aria-sort and width in pixels. */
async function headers(page) {
  return page.$$eval('.schedule-grid [role="columnheader"]', (hs) => hs.map((h) => ({
    title: h.textContent.replace(/[▲▼]/g, '').trim(), sort: h.getAttribute('aria-sort'), width: Math.round(h.getBoundingClientRect().width),
  })));
}
const header = async (page, title) => (await headers(page)).find((h) => h.title === title);

function labelled() {
  const p = sampleProject();
  p.labels['M2-1'] = { door: 'Block one stairwell' };
  p.labels['CK 2'] = { ...p.labels['CK 2'], issued_to: 'Berg', date: '2025-01-09' };
  p.labels['CK 3'] = { ...p.labels['CK 3'], issued_to: 'anders', date: '5 Mar 2024' };
  p.labels['CK 5'] = { issued_to: 'Ceder', date: '9.3.2025', notes: LONG_NOTE };
  return p;
}

test('schedule columns: sort, resize, layout kept, whole texts', { skip: cannotRun() }, async (t) => {
  const work = workFolder('schedule-columns');
  writeProjects(`${work}/data`, labelled());
  const app = await startTolvik('schedule-columns', { work });
  const { page } = app;
  let kept = null;
  try {
    await page.setViewport({ width: 1400, height: 900 });
    await app.showView('schedule');
    await app.shot('schedule-1400');

    await t.test('a master shows its own door, else the keys it opens; long texts are whole on hover', async () => {
      const cells = await page.$$eval(`${BODY} [role="row"]`, (rows) => Object.fromEntries(rows.map((r) => {
        const c = [...r.querySelectorAll('[role="cell"]')];
        return [c[0].textContent.trim(), { door: c[6].textContent.trim(), title: c[6].querySelector('[title]')?.title ?? null,
          notes: c[9].querySelector('[title]')?.title ?? null }];
      })));
      assert.equal(cells['M2-1'].door, 'Block one stairwell');
      assert.equal(cells['M2-2'].door, '121  122  123  124');
      assert.equal(cells['M2-2'].title, 'Opens 121  122  123  124');
      assert.equal(cells['CK 5'].notes, LONG_NOTE);
    });

    await t.test('headers sort by mouse and keyboard; equal keys keep the system order', async () => {
      assert.equal((await header(page, 'Key')).sort, 'ascending', 'the system order is the default');
      const cases = [
        // [header, how, first ids, aria-sort]
        ['Issued to', 'click', ['CK 3', 'CK 2', 'CK 5', 'TMK'], 'ascending'],
        ['Issued to', 'click', ['CK 5', 'CK 2', 'CK 3', 'TMK'], 'descending'],
        ['Date', 'Enter', ['CK 3', 'CK 2', 'CK 5', 'TMK'], 'ascending'],
        ['Door / opens', 'Space', ['CK 1', 'CK 2', 'CK 3', 'CK 4', 'M2-1', 'TMK'], 'ascending'],
        ['Code', 'click', ['M2-1', 'CK 1', 'CK 2', 'CK 3'], 'ascending'],
        ['Code', 'click', ['CK 32', 'CK 31', 'CK 30', 'CK 29'], 'descending'],
        ['Key', 'click', ['TMK', 'M2-1', 'M2-2'], 'ascending'],
        ['Key', 'Enter', ['CK 32', 'CK 31'], 'descending'],
      ];
      for (const [title, how, first, sort] of cases) {
        const button = await page.evaluateHandle((s) => [...document.querySelectorAll('.schedule-grid .vtable-sort')]
          .find((b) => b.textContent.replace(/[▲▼]/g, '').trim() === s), title);
        if (how === 'click') await button.click();
        else { await button.focus(); await page.keyboard.press(how === 'Space' ? ' ' : 'Enter'); }
        await page.waitForFunction((s, want) => [...document.querySelectorAll('.schedule-grid [role="columnheader"]')]
          .some((h) => h.textContent.replace(/[▲▼]/g, '').trim() === s && h.getAttribute('aria-sort') === want), {}, title, sort);
        await waitDrawn(page, BODY, '[role="row"]'); // the rows of the new order have come
        await page.$eval(BODY, (b) => { b.scrollTop = 0; });
        assert.deepEqual((await ids(page)).slice(0, first.length), first, `${title} ${sort}`);
        assert.equal((await headers(page)).filter((h) => h.sort).length, 1, 'one column is sorted');
      }
    });

    await t.test('the arrow keys walk the rows in the order shown', async () => {
      // Sorted by key, descending: CK 32 first.
      await page.$eval(BODY, (b) => { b.scrollTop = 0; });
      await page.click(`${BODY} [role="row"][aria-rowindex="2"]`);
      await page.$eval(BODY, (b) => b.focus());
      await page.keyboard.press('ArrowDown');
      await app.waitText('.key-details h2', /^CK 31/);
      await page.keyboard.press('End');
      await app.waitText('.key-details h2', /^TMK/);
    });

    await t.test('the back end filters and sorts by labels edited in place; the selected key stays in sight', async () => {
      const clickHeader = async (title, want) => {
        await page.evaluate((s) => [...document.querySelectorAll('.schedule-grid .vtable-sort')]
          .find((b) => b.textContent.replace(/[▲▼]/g, '').trim() === s).click(), title);
        await page.waitForFunction((s, w) => [...document.querySelectorAll('.schedule-grid [role="columnheader"]')]
          .some((h) => h.textContent.replace(/[▲▼]/g, '').trim() === s && h.getAttribute('aria-sort') === w), {}, title, want);
        await waitDrawn(page, BODY, '[role="row"]');
      };
      const filterBy = async (text, count) => {
        await app.typeInto('.key-filter', text);
        await page.keyboard.press('Enter');
        await app.waitText('#schedule-count', count);
      };
      const editCell = async (field, text) => {
        await page.click(`${BODY} [role="row"] [data-field="${field}"]`, { clickCount: 2 });
        await page.waitForSelector('.cell-edit');
        await page.keyboard.type(text);
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => !document.querySelector('.cell-edit'));
      };
      // TMK, selected by End at the foot of the rows, is first in the system's order: it is brought into sight.
      await clickHeader('Key', 'ascending');
      const selected = await page.$eval(BODY, (b) => {
        const row = b.querySelector('.vtable-row.selected');
        const [r, s] = [row?.getBoundingClientRect(), b.getBoundingClientRect()];
        return row ? { id: row.querySelector('[role="cell"]').textContent.trim(), inSight: r.top >= s.top && r.bottom <= s.bottom } : null;
      });
      assert.deepEqual(selected, { id: 'TMK', inSight: true });

      await filterBy('CK 7', /^1 of 41 keys$/);
      await editCell('issued_to', 'Øyvind Ålvik');
      await editCell('door', 'Apt 02 - attic');
      const cases = [
        // [filter, count, sorted by, direction, ids]
        ['ÅLVIK', /^1 of 41 keys$/, null, null, ['CK 7']],
        ['apt', /^5 of 41 keys$/, 'Door / opens', 'ascending', ['CK 1', 'CK 2', 'CK 3', 'CK 4', 'CK 7']],
        ['apt', /^5 of 41 keys$/, 'Door / opens', 'descending', ['CK 7', 'CK 4', 'CK 3', 'CK 2', 'CK 1']],
      ];
      for (const [text, count, title, want, first] of cases) {
        await filterBy(text, count);
        if (title) await clickHeader(title, want);
        assert.deepEqual(await ids(page), first, `${text} ${title} ${want}`);
      }
      await filterBy('', /^41 keys$/);
      await clickHeader('Key', 'ascending');
      await clickHeader('Key', 'descending');
    });

    await t.test('column edges resize by keyboard and mouse, and the layout outlasts a switch of view', async () => {
      const before = await header(page, 'Issued to');
      await page.focus('.vtable-resize[aria-label="Width of the Issued to column"]');
      for (let i = 0; i < 3; i += 1) await page.keyboard.press('ArrowRight');
      await page.waitForFunction((w) => Math.round([...document.querySelectorAll('.schedule-grid [role="columnheader"]')]
        .find((h) => h.textContent.trim() === 'Issued to').getBoundingClientRect().width) === w, {}, before.width + 30);
      const handle = await page.$eval('.vtable-resize[aria-label="Width of the Notes column"]', (h) => {
        const r = h.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2, now: Number(h.getAttribute('aria-valuenow')) };
      });
      await page.mouse.move(handle.x, handle.y);
      await page.mouse.down();
      await page.mouse.move(handle.x + 40, handle.y, { steps: 4 });
      await page.mouse.move(handle.x + 200, handle.y, { steps: 4 });
      await page.mouse.up();
      const notes = await header(page, 'Notes');
      assert.equal(notes.width, handle.now + 200);
      assert.equal(await page.$eval('.vtable-resize[aria-label="Width of the Notes column"]', (h) => h.getAttribute('aria-valuenow')),
        String(notes.width));
      // Wider than the table now: the rows scroll sideways and the head follows them.
      const scroll = await page.$eval(BODY, (b) => { b.scrollLeft = 80; return b.scrollWidth - b.clientWidth; });
      assert.ok(scroll > 0, 'the rows are wider than the table');
      await page.waitForFunction((body) => document.querySelector('.schedule-grid .vtable-head').scrollLeft
        === Math.min(80, document.querySelector(body).scrollLeft), {}, BODY);
      kept = await headers(page);

      await app.showView('design');
      await app.showView('schedule');
      assert.deepEqual(await headers(page), kept);
      assert.deepEqual((await ids(page)).slice(0, 2), ['CK 32', 'CK 31']);
      assert.deepEqual(app.errors, []);
    });

    await t.test('the selected key\'s panel gives its label in full', async () => {
      await app.typeInto('.key-filter', 'CK 5');
      await page.keyboard.press('Enter');
      await app.waitText('#schedule-count', /^1 of 41 keys$/);
      await page.click(`${BODY} [role="row"]`);
      await app.waitText('.key-details h2', /^CK 5/);
      const facts = await page.$$eval('.key-labels div', (ds) => ds.map((d) => [d.querySelector('dt').textContent, d.querySelector('dd').textContent]));
      assert.deepEqual(facts, [['Under', 'M2-2 · 120'], ['Issued to', 'Ceder'], ['Date', '9.3.2025'], ['Notes', LONG_NOTE]]);
      assert.deepEqual(await app.checkAccessibility('#view'), []);
      await app.shot('schedule-columns');
    });
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop({ keepWork: true });
  }

  // The layout is kept in the data folder: a restart opens the schedule as it was left.
  assert.ok(kept, 'the layout was made');
  const again = await startTolvik('schedule-columns', { work });
  try {
    await again.page.setViewport({ width: 1400, height: 900 });
    await again.showView('schedule');
    assert.deepEqual(await headers(again.page), kept);
    assert.deepEqual((await ids(again.page)).slice(0, 2), ['CK 32', 'CK 31']);
    assert.deepEqual(again.errors, []);
  } finally {
    await again.stop();
  }
});
