// The page's figures, measured in the real window (not a timed test):
//   1. first paint of the sample after start: from starting the program to the sample's name on
//      screen (the page ready) and to its design drawn;
//   2. an option toggled to the rebuilt design drawn, on the sample (median of 15 toggles);
//   3. the same toggle on a system of 100,000 change keys (median of 2), when asked with --large.
// Usage: node bench/ui/figures.mjs [--large]   (after building; TOLVIK_BUILD names another build)
import { join } from 'node:path';
import { readFileSync, writeFileSync } from 'node:fs';
import { startTolvik, workFolder, runBridge } from '../../tests/ui/harness.mjs';

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

/** Clicks one depth toggle and times until the next design is drawn (after the next frame). */
async function toggleTimes(page, chamber, depths, rounds) {
  return page.evaluate(async (ch, ds, n) => {
    const root = document.documentElement;
    const times = [];
    for (let i = 0; i < n; i += 1) {
      const depth = ds[i % ds.length];
      const button = [...document.querySelectorAll(`tr[data-chamber="${ch}"] .toggle`)].find((b) => b.firstChild.textContent === String(depth));
      const before = Number(root.dataset.designs);
      const t0 = performance.now();
      button.click();
      await new Promise((resolve) => {
        const check = () => (Number(root.dataset.designs) > before ? requestAnimationFrame(() => resolve()) : setTimeout(check, 1));
        check();
      });
      times.push(performance.now() - t0);
      await new Promise((r) => setTimeout(r, 50));
    }
    return times;
  }, chamber, depths, rounds);
}

async function sample() {
  const t0 = Date.now();
  const app = await startTolvik('figures');
  try {
    const { page } = app;
    await page.waitForFunction(() => document.documentElement.dataset.firstDesignAt);
    const at = await page.evaluate(() => ({ ready: Number(document.documentElement.dataset.readyAt), design: Number(document.documentElement.dataset.firstDesignAt) }));
    console.log(`first paint of the sample: page ready ${at.ready - t0} ms, design drawn ${at.design - t0} ms after the program started`);
    await page.click('#nav-design');
    await page.waitForSelector('tr[data-chamber="1"] .toggle');
    const times = await toggleTimes(page, 1, [8, 8], 15);
    console.log(`option toggled to rebuilt design (sample, 41 keys): median ${median(times).toFixed(1)} ms, max ${Math.max(...times).toFixed(1)} ms`);
  } finally {
    await app.stop();
  }
}

async function large() {
  // Keyway SC1, 4 levels: 10 masters, 100 under each, 100 change keys under each of those, so
  // 100,000 change keys (every depth taken, legal or not: the generation makes them all).
  const work = workFolder('figures-large');
  const data = join(work, 'data');
  runBridge(data, [['keyways', []]]);
  const file = join(data, 'projects', 'Cedar_Court_Apartments.json');
  const p = JSON.parse(readFileSync(file, 'utf8'));
  const all = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9];
  p.system = {
    keyway: 'SC1', levels: 4, tmk: [2, 4, 1, 3, 0],
    chambers: [{ role: 2, opts: all }, { role: 3, opts: all }, { role: 3, opts: all }, { role: 4, opts: all }, { role: 4, opts: all }],
    coding: { enabled: true, building: '', sep: '-', tmk_code: '' },
  };
  writeFileSync(file, JSON.stringify(p));
  writeFileSync(join(data, 'settings.json'), JSON.stringify({ last_view: 'design' }));
  const t0 = Date.now();
  const app = await startTolvik('figures-large', { work });
  try {
    const { page } = app;
    await page.waitForFunction(() => document.documentElement.dataset.firstDesignAt, { timeout: 120000 });
    const keys = await page.evaluate(() => document.querySelector('.header').dataset.keys);
    const at = await page.evaluate(() => Number(document.documentElement.dataset.firstDesignAt));
    console.log(`large system (${keys} keys): design drawn ${at - t0} ms after the program started`);
    const times = await toggleTimes(page, 5, [9, 9], 2);
    console.log(`option toggled to rebuilt design (${keys} keys): median ${median(times).toFixed(0)} ms`);
    // The bridge's share of it: the same system built with no page work around it.
    const bridgeMs = await page.evaluate(async () => {
      const project = await window.Api.call('open_last', []);
      const t0 = performance.now();
      const d = await window.Api.call('build', [project.project.system]);
      return [performance.now() - t0, d.nodes.length];
    });
    console.log(`of which the build call alone (window and back end, ${bridgeMs[1]} keys): ${bridgeMs[0].toFixed(0)} ms`);
    const heap = await page.evaluate(() => (performance.memory ? Math.round(performance.memory.usedJSHeapSize / 1048576) : null));
    if (heap !== null) console.log(`page heap in use: ${heap} MiB`);
  } finally {
    await app.stop();
  }
}

await sample();
if (process.argv.includes('--large')) await large();
