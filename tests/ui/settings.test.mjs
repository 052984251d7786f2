// Settings dialogs in the real window: what each one saves shows in the window and in the next
// print-out; Cancel (and Escape) leave everything as it was; a save that fails says why beside
// Save and keeps the dialog open.
import test from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { cannotRun, noDialogHook, startTolvik, typeInto, workFolder } from './harness.mjs';

const SAMPLE = 'Cedar_Court_Apartments.json';

function readSettings(app) {
  const f = join(app.data, 'settings.json');
  return existsSync(f) ? JSON.parse(readFileSync(f, 'utf8')) : null;
}

/** Exports the sample project through the bridge, the save dialog answered with `file`; gives its text. */
async function exportSample(app, kind, file) {
  const path = join(app.work, file);
  app.answerDialogs(path);
  const result = await app.page.evaluate(async (name, k) => {
    const loaded = await window.Api.load_project(name);
    return window.Api.export(loaded.project, k, { open_after: false });
  }, SAMPLE, kind);
  assert.equal(result.path, path, JSON.stringify(result));
  return readFileSync(path, 'utf8');
}

const waitClosed = (page) => page.waitForFunction(() => !document.querySelector('.dialog'));
const accent = (page) => page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--accent').trim());
const look = (page) => page.evaluate(() => ({
  mode: document.documentElement.dataset.mode,
  accent: getComputedStyle(document.documentElement).getPropertyValue('--accent').trim(),
}));

test('business details: saved ones head the next export; Cancel keeps the saved ones', { skip: noDialogHook() }, async () => {
  const app = await startTolvik('settings-business');
  const { page } = app;
  try {
    await app.menu('set:business');
    assert.equal(await app.dialogTitle(), 'Business details');
    // The name field takes the focus, so the user can type at once.
    assert.equal(await page.evaluate(() => document.activeElement.name), 'business-name');
    const details = {
      'business-name': 'Keys & Bolts <Ltd>',
      'business-address': '12 Harbour Road, Bergen',
      'business-phone': '+47 55 00 00 00',
      'business-email': 'shop@keys.example',
      'business-website': 'keys.example',
      'prepared-by': 'Ada Lind',
    };
    for (const [name, text] of Object.entries(details)) await typeInto(page, `input[name="${name}"]`, text);
    assert.deepEqual(await app.checkAccessibility(), []);
    await app.shot('settings-business');
    await app.dialogButton('Save');
    await waitClosed(page);
    await app.waitText('#message', /Saved the business details/);
    const saved = readSettings(app);
    assert.deepEqual(saved.business, {
      name: 'Keys & Bolts <Ltd>', address: '12 Harbour Road, Bergen', phone: '+47 55 00 00 00',
      email: 'shop@keys.example', website: 'keys.example',
    });
    assert.equal(saved.prepared_by, 'Ada Lind');

    const html = await exportSample(app, 'html', 'record.html');
    assert.match(html, /Keys &amp; Bolts &lt;Ltd&gt;/, 'the business name heads the print-out, as text');
    assert.ok(!html.includes('<Ltd>'));
    for (const part of ['12 Harbour Road, Bergen', '+47 55 00 00 00', 'shop@keys.example', 'Ada Lind']) assert.ok(html.includes(part), part);

    // Cancel: the edits are dropped, the file stays, the dialog shows the saved details again.
    await app.menu('set:business');
    await app.dialogTitle();
    await typeInto(page, 'input[name="business-name"]', 'Somebody else');
    await app.dialogButton('Cancel');
    await waitClosed(page);
    assert.deepEqual(readSettings(app), saved);
    await app.menu('set:business');
    await app.dialogTitle();
    assert.equal(await page.$eval('input[name="business-name"]', (i) => i.value), 'Keys & Bolts <Ltd>');
    await page.keyboard.press('Escape');
    await waitClosed(page);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});

test('a failed save is told beside Save and the dialog stays; a settings file that cannot be read is told when a dialog opens', { skip: cannotRun() }, async () => {
  const app = await startTolvik('settings-errors');
  const { page } = app;
  const file = join(app.data, 'settings.json');
  try {
    await app.menu('set:business');
    await app.dialogTitle();
    await typeInto(page, 'input[name="business-name"]', 'Keys & Bolts');
    rmSync(file, { force: true });
    mkdirSync(file); // a folder where the file should be: the save cannot write it
    await app.dialogButton('Save');
    await page.waitForFunction(() => /Saving the settings failed\. \w+: ./.test(document.querySelector('.dialog .settings-error')?.textContent || ''));
    assert.equal(await app.dialogTitle(), 'Business details', 'the dialog stays open');
    assert.equal(await page.$eval('input[name="business-name"]', (i) => i.value), 'Keys & Bolts', 'what was typed is kept');
    await app.shot('settings-save-error');

    rmSync(file, { recursive: true }); // cleared: the same Save now goes through
    await app.dialogButton('Save');
    await waitClosed(page);
    assert.equal(readSettings(app).business.name, 'Keys & Bolts');

    writeFileSync(file, JSON.stringify({ business: 'not an object' }));
    for (const [cmd, title] of [['set:print', 'Print colours'], ['set:app', 'App colours'], ['set:business', 'Business details']]) {
      await app.menu(cmd);
      await app.waitText('#message', new RegExp(`Reading the settings for ${title} failed\\. \\w+: .*settings\\.json`));
      assert.equal(await page.$('.dialog'), null, `${title} does not open on settings it cannot read`);
    }
  } finally {
    await app.stop();
  }
});

test('app colours show at once, Cancel or Escape puts the old ones back, and a saved choice is there at the next start', { skip: cannotRun() }, async () => {
  const app = await startTolvik('settings-app');
  const { page } = app;
  let again = null;
  try {
    const before = await look(page);
    assert.equal(before.accent, '#B8862B');
    for (const dismiss of ['Cancel', 'Escape']) {
      await app.menu('set:app');
      assert.equal(await app.dialogTitle(), 'App colours');
      await page.click('input[name="app-theme"][value="pine"]');
      assert.equal(await accent(page), '#2F6B4F', 'the theme shows before it is saved');
      await page.click('input[name="app-mode"][value="dark"]');
      assert.deepEqual(await look(page), { mode: 'dark', accent: '#5CB98A' });
      if (dismiss === 'Cancel') {
        assert.deepEqual(await app.checkAccessibility(), []);
        await app.shot('settings-app-dark-preview');
        await app.dialogButton('Cancel');
      } else {
        await page.keyboard.press('Escape');
      }
      await waitClosed(page);
      assert.deepEqual(await look(page), before, `${dismiss} restores the colours`);
      assert.equal(readSettings(app)?.theme?.app ?? 'brass', 'brass');
    }

    await app.menu('set:app');
    await app.dialogTitle();
    await page.click('input[name="app-theme"][value="plum"]');
    await page.click('input[name="app-mode"][value="dark"]');
    await app.dialogButton('Save');
    await waitClosed(page);
    assert.deepEqual(await look(page), { mode: 'dark', accent: '#B48BC7' });
    assert.deepEqual(readSettings(app).theme, { app: 'plum', mode: 'dark', print: 'brass' });

    // The next start, on the same data folder.
    const work = workFolder('settings-app-again');
    cpSync(app.data, join(work, 'data'), { recursive: true });
    await app.stop();
    again = await startTolvik('settings-app-again', { work });
    assert.deepEqual(await look(again.page), { mode: 'dark', accent: '#B48BC7' });
    await again.menu('set:app');
    await again.dialogTitle();
    assert.equal(await again.page.$eval('input[name="app-theme"]:checked', (i) => i.value), 'plum');
    assert.equal(await again.page.$eval('input[name="app-mode"]:checked', (i) => i.value), 'dark');
  } finally {
    await app.stop();
    if (again) await again.stop();
  }
});

/** The sample's colours in the dialog, as #RRGGBB. */
function sampleColours(page) {
  return page.evaluate(() => {
    const hex = (c) => `#${c.match(/\d+/g).slice(0, 3).map((n) => Number(n).toString(16).padStart(2, '0')).join('')}`.toUpperCase();
    const bg = (s) => hex(getComputedStyle(document.querySelector(s)).backgroundColor);
    return {
      head: bg('.print-sample thead tr'),
      master: bg('.print-sample .sample-master'),
      bad_soft: bg('.print-sample .sample-macs'),
      bad: hex(getComputedStyle(document.querySelector('.print-sample .sample-macs td:last-child')).color),
      ink: hex(getComputedStyle(document.querySelector('.print-sample .sample-change td')).color),
      line: hex(getComputedStyle(document.querySelector('.print-sample td')).borderTopColor),
    };
  });
}

test('a print palette shows in its sample and in the next print-outs; Cancel keeps the saved one', { skip: noDialogHook() }, async () => {
  const app = await startTolvik('settings-print');
  const { page } = app;
  try {
    // Cancel first: nothing changes.
    await app.menu('set:print');
    assert.equal(await app.dialogTitle(), 'Print colours');
    await page.click('input[name="print-theme"][value="steel"]');
    await app.dialogButton('Cancel');
    await waitClosed(page);
    assert.equal(readSettings(app)?.theme?.print ?? 'brass', 'brass');

    const cases = [
      { id: 'forge', head: '#F7E3D9', master: '#FBEEE7' },
      { id: 'plain', head: '#E8E8E8', master: '#F0F0F0' },
    ];
    for (const c of cases) {
      await app.menu('set:print');
      await app.dialogTitle();
      await page.click(`input[name="print-theme"][value="${c.id}"]`);
      const shown = await sampleColours(page);
      assert.equal(shown.head, c.head);
      assert.equal(shown.master, c.master);
      if (c.id === 'forge') {
        assert.deepEqual(await app.checkAccessibility(), []);
        await app.shot('settings-print');
      }
      await app.dialogButton('Save');
      await waitClosed(page);
      assert.equal(readSettings(app).theme.print, c.id);
      // The window keeps its own colours.
      assert.equal(await accent(page), '#B8862B');
      // The next print-outs carry the colours the sample showed.
      const record = await exportSample(app, 'html', `${c.id}.html`);
      const style = record.slice(record.indexOf('<style>'), record.indexOf('</style>'));
      for (const slot of ['head', 'master', 'line', 'ink', 'bad']) assert.ok(style.includes(shown[slot]), `${c.id} ${slot} ${shown[slot]}`);
      const order = await exportSample(app, 'order_html', `${c.id}-order.html`);
      assert.ok(order.includes(shown.bad_soft), `${c.id} bad_soft ${shown.bad_soft}`);
    }
    assert.deepEqual(app.errors, []);
  } finally {
    await app.stop();
  }
});
