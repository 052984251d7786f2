// The decoder on a key cut from the sample (SC1: depth d leaves 0.335 - 0.015 d in): the blade
// remaining computed from the chart decodes back to the key's bitting and names its key, in inches
// and in millimetres; readings near the middle between two depths are flagged; the decoded key's
// log line is read back from the decoder log, and the key goes on the order as an existing key.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { NOW, cannotRun, readProject, startTolvik, typeInto } from './harness.mjs';

// Blade left under depth d of SC1, exactly, as text: in thousandths of an inch, and (times 25.4)
// in ten-thousandths of a millimetre.
const inches = (d) => `0.${String(335 - 15 * d).padStart(3, '0')}`;
const millimetres = (d) => { const n = (335 - 15 * d) * 254; return `${Math.floor(n / 10000)}.${String(n % 10000).padStart(4, '0')}`; };

async function enter(page, readings) {
  for (let i = 0; i < readings.length; i += 1) await typeInto(page, `#decoder-cut-${i + 1}`, readings[i]);
}

test('decoder: a key of the sample read back, flagged readings, millimetres, log and order', { skip: cannotRun() ?? false }, async () => {
  const app = await startTolvik('decoder');
  try {
    const { page } = app;
    const sample = readProject(app.data, 'Cedar_Court_Apartments.json');
    const design = await page.evaluate((s) => window.Api.call('build', [s]), sample.system);
    const key = design.nodes.filter((n) => n.kind === 'Change')[5];
    await page.waitForFunction(() => document.querySelector('.header')?.dataset.keys === '41');
    await page.click('#nav-decoder');
    await page.waitForSelector('#decoder-cut-5');

    await enter(page, key.cuts.map(inches));
    await app.waitText('#decoder-bitting', new RegExp(`^${key.bitting}$`));
    await app.waitText('#decoder-key', new RegExp(`key ${key.id}\\b`));
    assert.equal(await page.$$eval('.dec-cuts tr.flagged', (r) => r.length), 0);
    await page.waitForSelector('#decoder-blade svg[aria-label]');
    const findings = await app.checkAccessibility(); // asserted at the end, after the flow
    await app.shot('decoder');

    await typeInto(page, '#decoder-tag', 'T-7');
    await typeInto(page, '#decoder-note', 'back door, "spare"');
    await page.click('#decoder-add');
    await page.click('#decoder-log');
    await app.waitText('#decoder-log-path', /decoded_keys\.csv$/);
    const log = readFileSync(join(app.data, 'decoded_keys.csv'), 'utf8').split('\n');
    const stamp = `,"${NOW}"`;
    assert.equal(log[0], `keyway,keyway_name,bitting,unit,readings,flagged_cuts,project,system_key,tag,note${stamp}`);
    const readings = key.cuts.map(inches).map((t) => t.replace(/0+$/, '').replace(/\.$/, ''));
    assert.equal(log[1], `SC1,Schlage SC1,${key.bitting},in,${readings.join(' ')},,Cedar Court Apartments,${key.id},T-7,"back door, ""spare"""${stamp}`);
    assert.equal(log.length, 3, 'one header, one key, and the final line end');

    // On the order as an existing key: one undoable edit of the project.
    await page.click('#decoder-order');
    await page.waitForSelector('#unsaved');
    await app.clickText('.header-actions button', 'Save');
    await page.waitForFunction(() => !document.getElementById('unsaved'));
    const existing = readProject(app.data, 'Cedar_Court_Apartments.json').existing;
    assert.deepEqual(existing[existing.length - 1], { qty: 1, keyway: 'SC1', bitting: key.bitting, tag: 'T-7', door: '', notes: 'back door, "spare"' });

    // Readings between depths 4 (0.275 in) and 5 (0.260 in): a quarter step is 0.00375 in.
    const cases = [
      { reading: '0.2675', depth: '5', flagged: true },    // exactly midway: the deeper depth, flagged
      { reading: '0.26375', depth: '5', flagged: false },  // exactly a quarter step off: not nearer the middle
      { reading: '0.2638', depth: '5', flagged: true },    // just past a quarter step
      { reading: '0.2712', depth: '4', flagged: true },
      { reading: '0.2748', depth: '4', flagged: false },
    ];
    await enter(page, cases.map((c) => c.reading));
    await page.waitForFunction(() => document.querySelector('#decoder-bitting'));
    const rows = await page.$$eval('.dec-cuts tbody tr', (trs) => trs.map((tr) => ({
      depth: tr.querySelector('.dec-depth').textContent, flagged: tr.classList.contains('flagged'), text: tr.textContent,
    })));
    cases.forEach((c, i) => {
      assert.equal(rows[i].depth, c.depth, `reading ${c.reading}`);
      assert.equal(rows[i].flagged, c.flagged, `reading ${c.reading}`);
    });
    assert.match(rows[0].text, /nearer the middle between depths 4 and 5/);
    await app.shot('decoder-flagged');

    // Millimetres: the same key, its readings the chart's inches times 25.4.
    await page.click('#decoder-unit-mm');
    await enter(page, key.cuts.map(millimetres));
    await app.waitText('#decoder-bitting', new RegExp(`^${key.bitting}$`));
    assert.equal(await page.$$eval('.dec-cuts tr.flagged', (r) => r.length), 0);
    await app.waitText('#decoder-key', new RegExp(`key ${key.id}\\b`));

    // A custom keyway starts from the back end's custom numbers, so a key read on them is drawn.
    const { custom } = await page.evaluate(() => window.Api.call('keyway_defaults', []));
    await page.click('#decoder-unit-in');
    await page.select('#decoder-keyway', 'custom');
    await page.waitForSelector('#decoder-custom-root0');
    const fields = await page.$$eval('.dec-custom input', (inputs) => Object.fromEntries(inputs.map((i) => [i.id.slice('decoder-custom-'.length), i.value])));
    assert.deepEqual(fields, Object.fromEntries(['pins', 'dmin', 'dmax', 'root0', 'inc', 'first', 'space'].map((k) => [k, String(custom[k])])));
    await enter(page, key.cuts.map(inches));
    await app.waitText('#decoder-bitting', new RegExp(`^${key.bitting}$`));
    await page.waitForSelector('#decoder-blade svg[aria-label]');
    assert.deepEqual(app.errors, []);
    assert.deepEqual(findings, [], 'axe-core: no serious or critical findings');
  } finally {
    await app.stop();
  }
});
