// The Audit view in the real window: the sample's summary and locks table, lost-key lists (a
// typed bitting, a picked key, a bitting that does not read), printing and copying the list, the
// design view's interchange line, a variant whose change keys turn their neighbours' locks, the
// note when the design changed since the audit, and a system too large to audit.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { cannotRun, pressCtrl, runBridge, startTolvik, workFolder } from './harness.mjs';

const skip = cannotRun() ?? false;

async function showAudit(app) {
  const before = Number(await app.page.evaluate(() => document.documentElement.dataset.audits || 0));
  await app.page.click('#nav-audit');
  await app.page.waitForSelector('#audit-summary-title');
  return before;
}

/** Waits for an audit answer after `before` answers, then for the summary. */
async function waitAudit(app, before) {
  await app.page.waitForFunction((n) => Number(document.documentElement.dataset.audits || 0) > n, { timeout: 30000 }, before);
  await app.page.waitForSelector('#audit-interchange, #audit-error');
}

/** Waits until the locks table holds the rows of its order (they are read from the back end). */
const locksRead = (page) => page.waitForSelector('.audit-table[aria-busy="false"]');

const finding = (page, id) => page.$eval(`#${id}`, (el) => ({ ok: el.dataset.ok, text: el.textContent.replace(/\s+/g, ' ').trim() }));

/** The rows of the lost-key list: [lock, kind, door, this key], and whether the row is the key's own. */
const lostRows = (page) => page.$$eval('#lost-key-list tbody tr', (rows) => rows.map((r) => ({
  cells: [...r.cells].map((c) => c.textContent), own: r.classList.contains('own'),
})));

async function findBitting(app, bitting) {
  await app.typeInto('#lost-key-bitting', bitting);
  await app.page.keyboard.press('Enter');
}

test('the sample audited: summary, locks sorted by incidental bittings, lost keys, print and copy', { skip }, async () => {
  const app = await startTolvik('audit');
  const { page } = app;
  try {
    await page.waitForFunction(() => document.querySelector('.header')?.dataset.keys === '41');
    // The design view's line for the sample.
    await page.click('#nav-design');
    await app.waitText('#interchange', /^✓ Interchange: none✓ Cut-down risks: none$/);

    // The design view's line has audited this very design: the view shows that answer at once.
    await showAudit(app);
    assert.equal(await page.$eval('#nav-audit', (b) => b.parentElement.previousElementSibling.textContent), 'Lock chart');
    await page.waitForSelector('#audit-interchange');
    const interchange = await finding(page, 'audit-interchange');
    assert.equal(interchange.ok, 'yes');
    assert.match(interchange.text, /None: every key turns only the locks it was pinned for/);
    const incidental = await finding(page, 'audit-incidental');
    assert.equal(incidental.ok, 'no');
    assert.match(incidental.text, /^!Incidental masters34 bittings that are no key of this system turn two or more locks\. The worst, 44130, turns 20 locks: 111 \(Apt 1 - bedroom A\), 112 \(Apt 1 - bedroom B\), 113 \(Apt 1 - bedroom C\), 114 \(Apt 1 - bedroom D\), 121, .* and 10 more\./);
    assert.equal(await app.text('#audit-worst'), '44130');
    assert.match((await finding(page, 'audit-cutdown')).text, /None: no key can be filed down/);
    assert.match((await finding(page, 'audit-existing')).text, /None/);
    assert.equal(await app.text('#audit-locks-title'), 'Locks (40)');
    await locksRead(page);
    // The table scrolls within its own height and draws only the rows in sight (a table as tall as
    // all its rows draws every one, which is 100,000 rows on a large system).
    assert.ok(await page.$eval('.audit-table .vtable-body', (b) => b.clientHeight <= 380 && b.scrollHeight > b.clientHeight));
    assert.ok((await page.$$('.audit-table .vtable-body [role="row"]')).length < 40);

    // Sorted by incidental bittings: the entry doors (14 each) come before every room (5 each).
    const firstRows = async () => page.$$eval('.audit-table .vtable-body [role="row"]', (rows) => rows
      .sort((a, b) => Number(a.getAttribute('aria-rowindex')) - Number(b.getAttribute('aria-rowindex')))
      .slice(0, 9).map((r) => [...r.querySelectorAll('[role="cell"]')].map((c) => c.textContent)));
    assert.deepEqual((await firstRows())[0], ['111', 'Apt 1 - bedroom A', 'Room', '8', '3', '5', '—']);
    await page.select('#audit-sort', 'incidental');
    await locksRead(page);
    const sorted = await firstRows();
    assert.deepEqual(sorted.map((r) => r[0]), ['Entry 110', 'Entry 120', 'Entry 130', 'Entry 140', 'Entry 150', 'Entry 160', 'Entry 170', 'Entry 180', '111']);
    assert.deepEqual(sorted[7].slice(2), ['Entry door', '20', '6', '14', '—']);

    // A lost bitting that is no key: 20 locks, none pinned for it.
    await findBitting(app, '44130');
    await page.waitForSelector('#lost-key-list[data-locks="20"][aria-busy="false"]');
    assert.equal(await page.$eval('#lost-key-list', (el) => el.dataset.key), '');
    let rows = await lostRows(page);
    assert.equal(rows.length, 20);
    assert.ok(rows.every((r) => !r.own && r.cells[3] === 'not pinned for it'));
    assert.deepEqual(rows[19].cells, ['Entry 140', 'Entry door', '', 'not pinned for it']);
    assert.match(await app.text('#lost-key-counts'), /It turns 20 locks: 0 are its own \(pinned for it\)\s+and 20 are not\./);

    // CK 1 picked from the schedule: its own room and its group's entry door.
    await page.select('#lost-key-pick', 'CK 1');
    await page.waitForSelector('#lost-key-list[data-key="CK 1"][aria-busy="false"]');
    assert.equal(await page.$eval('#lost-key-bitting', (i) => i.value), '40132');
    rows = await lostRows(page);
    assert.deepEqual(rows.map((r) => [r.cells, r.own]), [
      [['111', 'Room', 'Apt 1 - bedroom A', 'its own: pinned for it'], true],
      [['Entry 110', 'Entry door', '', 'its own: pinned for it'], true],
    ]);
    assert.match(await app.text('#lost-key-list h3'), /lost key CK 1 \(40132\)/);

    // The print copy holds the list alone; on paper the frame is hidden.
    assert.equal(await page.$$eval('body > .lost-print tbody tr', (r) => r.length), 2);
    await page.emulateMediaType('print');
    assert.equal(await page.$eval('#root', (el) => getComputedStyle(el).display), 'none');
    assert.equal(await page.$eval('.lost-print', (el) => getComputedStyle(el).display), 'block');
    await app.shot('audit-print');
    await page.emulateMediaType(null);
    assert.equal(await page.$eval('.lost-print', (el) => getComputedStyle(el).display), 'none');

    // Copy as text: the clipboard, or a text to select when the window refuses.
    await page.click('#lost-key-copy');
    await app.waitText('#message', /Copied the list of 2 locks to rekey|did not let the page copy/);
    const copiedBy = await page.evaluate(() => document.documentElement.dataset.copiedBy);
    if (copiedBy === 'none') {
      assert.match(await page.$eval('.manual-copy textarea', (t) => t.value), /^Locks to rekey - Cedar Court Apartments\nLost key: CK 1 \(40132\)\n/);
    } else {
      assert.ok(['clipboard', 'command'].includes(copiedBy), copiedBy);
    }
    // A window that refuses both ways: the text to select shows, and it leaves the focus where the
    // user types next (the lookups below type into the bitting field).
    await page.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new Error('refused'));
      document.execCommand = () => false;
    });
    await page.click('#lost-key-copy');
    await page.waitForFunction(() => document.documentElement.dataset.copiedBy === 'none' && document.querySelector('.manual-copy textarea'));
    assert.match(await page.$eval('.manual-copy textarea', (t) => t.value), /^Locks to rekey - Cedar Court Apartments\nLost key: CK 1 \(40132\)\n/);

    // A bitting that does not give one cut per chamber: the back end's refusal beside the field.
    await findBitting(app, '2413');
    assert.equal(await page.$eval('#lost-key-bitting', (i) => i.value), '2413');
    await app.waitText('#lost-key-error', /^This bitting cannot be looked up\. ValueError: .*5 cuts/);
    assert.equal(await page.$eval('#lost-key-bitting', (i) => i.getAttribute('aria-describedby')), 'lost-key-error');

    await findBitting(app, '44130');
    await page.waitForSelector('#lost-key-list[data-locks="20"][aria-busy="false"]');
    await app.shot('audit');
    assert.deepEqual(await app.checkAccessibility(), []);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});

test('a variant whose change keys turn their neighbours\' locks; a change since the audit; a system too large to audit', { skip }, async () => {
  const work = workFolder('audit-variant');
  const data = join(work, 'data');
  runBridge(data, [['keyways', []]]);
  const file = join(data, 'projects', 'Cedar_Court_Apartments.json');
  const sample = JSON.parse(readFileSync(file, 'utf8'));
  sample.system.chambers[4].opts = [0, 2, 4, 6];
  writeFileSync(file, JSON.stringify(sample, null, 2));
  writeFileSync(join(data, 'projects', 'wide.json'), JSON.stringify({
    name: 'Wide', system: {
      keyway: 'WIDE', keyway_name: 'Wide', pins: 12, dmin: 0, dmax: 9, macs: 9, levels: 3, tmk: Array(12).fill(0),
      chambers: [{ role: 2, opts: [2, 4, 6] }, ...Array(11).fill({ role: 3, opts: [2, 4] })], coding: { enabled: false },
    },
  }, null, 2));

  const app = await startTolvik('audit-variant', { work });
  const { page } = app;
  try {
    await page.waitForFunction(() => document.querySelector('.header')?.dataset.keys === '41');
    await page.click('#nav-design');
    await page.waitForSelector('#interchange[data-interchange="24"]');
    assert.deepEqual(await page.$eval('#interchange', (el) => [...el.children].map((c) => c.textContent.replace(/\s+/g, ' '))), [
      '! Interchange: 8 keys turn locks they were not meant to (24 in all)',
      '! Cut-down risks: 7 keys can be filed down into a key of a higher level; the worst: CK 1 can become M2-2 and 6 more',
      'See the audit',
    ]);
    await app.shot('audit-design-line');
    await page.click('#interchange-audit');
    await page.waitForSelector('#audit-interchange');
    assert.equal(await page.$eval('#nav-audit', (b) => b.getAttribute('aria-current')), 'page');
    const interchange = await finding(page, 'audit-interchange');
    assert.equal(interchange.ok, 'no');
    assert.match(interchange.text, /24 times a key turns a lock it was not meant to: 8 keys of this system turn locks that were not pinned for them\./);
    assert.match(interchange.text, /CK 1 turns 112, 113, 114 ?CK 5 turns 122, 123, 124 ?CK 9 turns 132, 133, 134/);
    assert.match(interchange.text, /CK 29 turns 182, 183, 184$/);
    await locksRead(page);
    const unplanned = await page.$$eval('.audit-table .lock-bad', (rows) => rows.length);
    assert.ok(unplanned >= 12, `rows marked: ${unplanned}`);
    await app.shot('audit-interchange');
    assert.deepEqual(await app.checkAccessibility(), []);

    // A change in the design view is audited by the time the view is shown again; undoing it
    // from the Audit view leaves the shown audit out of date, and the view says so.
    await page.click('#nav-design');
    await page.click('tr[data-chamber="5"] .toggle[title="Depth 6"]');
    // The sample's labelled keys move or leave with the dropped depth: the edit asks first.
    await app.dialogButton('Apply');
    await page.waitForSelector('#interchange[data-interchange="16"]');
    let before = await showAudit(app);
    await page.waitForFunction(() => /16 times a key/.test(document.querySelector('#audit-interchange')?.textContent || ''));
    assert.equal(await page.$('#audit-stale'), null);
    await page.click('#audit-summary-title');
    await pressCtrl(page, 'z');
    await app.waitText('#audit-stale', /The design changed since this audit — run again\./);
    assert.match((await finding(page, 'audit-interchange')).text, /16 times a key/, 'the old answer stays until asked again');
    before = Number(await page.evaluate(() => document.documentElement.dataset.audits));
    await app.clickText('#audit-stale button', 'Run again');
    await waitAudit(app, before);
    await page.waitForFunction(() => /24 times a key/.test(document.querySelector('#audit-interchange')?.textContent || ''));
    assert.equal(await page.$('#audit-stale'), null);

    // Over the audit's limit: the refusal in plain words, the kind kept; no line in the design view.
    await page.click('#nav-projects');
    await page.click('button[aria-label="Open Wide"]');
    await app.waitText('#project-name', /^Wide$/);
    await page.waitForFunction(() => document.querySelector('.header')?.dataset.keys === '6148');
    assert.equal(await page.$('#interchange'), null, 'a system of 5,000 keys or more is audited only on request');
    before = await showAudit(app);
    await waitAudit(app, before);
    assert.match(await app.text('#audit-error'),
      /^This system is too large to audit\. LimitError: the locks of this system turn for 26228706 bittings in all, but an audit tests at most 20000000/);
    assert.equal(await page.$('#audit-interchange'), null);
    assert.ok(await page.$('#lost-key-id'), 'a large system is looked up by key id, not from a list');
    // The back end finds the key: "CK 7" is that key, not CK 70 or CK 700 that also hold the text.
    await app.typeInto('#lost-key-id', 'CK 99999');
    await page.keyboard.press('Enter');
    await app.waitText('#lost-key-id-miss', /^No key of this system has the id or stamp code "CK 99999"\.$/);
    await app.typeInto('#lost-key-id', 'CK 7');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#lost-key-list[data-key="CK 7"]');
    assert.equal(await page.$('#lost-key-id-miss'), null);
    await app.shot('audit-too-large');

    // The top master turns every lock: the list scrolls in windows, and the copied text lists the
    // first 5,000 and says how many more there are.
    await findBitting(app, '000000000000');
    await page.waitForSelector('#lost-key-list[data-key="TMK"]');
    const locks = Number(await page.$eval('#lost-key-list', (el) => el.dataset.locks));
    assert.ok(locks > 5000, String(locks));
    await app.waitText('#lost-key-cut', /first 5,000 locks/);
    await page.waitForSelector('.lost-virtual .vtable-body [role="row"]:not(.loading)');
    await page.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new Error('refused'));
      document.execCommand = () => false;
    });
    await page.click('#lost-key-copy');
    await page.waitForSelector('.manual-copy textarea');
    const lines = (await page.$eval('.manual-copy textarea', (t) => t.value)).trimEnd().split('\n');
    assert.equal(lines.length, 5 + 5000 + 1);
    assert.equal(lines[lines.length - 1], `and ${(locks - 5000).toLocaleString('en-US')} more locks, not listed here`);
    assert.deepEqual(await app.checkAccessibility(), []);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
