// Frame times of the Schedule on a 100,000-key system (system B) in the real window, and how long
// the key filter takes to answer. Not a test: it prints figures.
//
//   node bench/ui/schedule_bench.mjs            (TOLVIK_BUILD defaults to ./build)
//
// Scrolling: bench/ui/scroll_probe.mjs, at three steps a frame.
// Filter: from the Enter that applies the filter text to the first frame painted after the key
// count changed and the rows in sight came (rows still being read are drawn "Loading…"). Sort:
// from the click on a heading to the first frame painted after the column's aria-sort changed and
// the sorted rows in sight came.
import { cannotRun, startTolvik, workFolder } from '../../tests/ui/harness.mjs';
import { project, systemB, writeProjects } from '../../tests/ui/key_fixtures.mjs';
import { scrollGaps } from './scroll_probe.mjs';

const why = cannotRun();
if (why) { console.error(`cannot run: ${why}`); process.exit(2); }

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { frames: s.length, median: at(0.5), p95: at(0.95), worst: s[s.length - 1] };
};
const ms = (x) => `${x.toFixed(1)} ms`;

const work = workFolder('bench-schedule');
writeProjects(`${work}/data`, project('System B', 'system_b.json', systemB()));
const started = Date.now();
const app = await startTolvik('bench-schedule', { work });
const { page } = app;
try {
  await page.click('#nav-schedule');
  await page.waitForFunction(() => /^101,011 keys$/.test(document.querySelector('#schedule-count')?.textContent ?? ''),
    { timeout: 300000, polling: 250 });
  console.log(`system B shown in the schedule ${((Date.now() - started) / 1000).toFixed(1)} s after start`);

  for (const step of [120, 900, 6000]) {
    const gaps = await scrollGaps(page, '.schedule-grid .vtable-body', step);
    const s = stats(gaps);
    console.log(`scroll ${step} px/frame: ${s.frames} frames, median ${ms(s.median)}, 95th ${ms(s.p95)}, worst ${ms(s.worst)}`);
  }

  for (const q of ['CK 5000', '15555', '1', 'no such key', '']) {
    const took = await page.evaluate((text) => new Promise((done) => {
      const input = document.querySelector('.key-filter');
      const count = document.querySelector('#schedule-count');
      const before = count.textContent;
      const loading = () => !!document.querySelector('.schedule-grid .vtable-row.loading');
      const t0 = performance.now();
      input.value = text;
      input.dispatchEvent(new Event('input', { bubbles: true }));
      input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      const wait = () => {
        if ((count.textContent !== before && !/Counting/.test(count.textContent) && !loading()) || performance.now() - t0 > 20000) {
          requestAnimationFrame(() => done({ ms: performance.now() - t0, count: count.textContent }));
        } else requestAnimationFrame(wait);
      };
      requestAnimationFrame(wait);
    }), q);
    console.log(`filter "${q}": ${ms(took.ms)} -> ${took.count}`);
  }

  for (const [title, want] of [['Code', 'ascending'], ['Bitting', 'ascending'], ['Bitting', 'descending'],
    ['Door / opens', 'ascending'], ['Key', 'ascending']]) {
    const took = await page.evaluate((t, w) => new Promise((done) => {
      const heads = [...document.querySelectorAll('.schedule-grid [role="columnheader"]')];
      const head = heads.find((h) => h.textContent.replace(/[▲▼]/g, '').trim() === t);
      const loading = () => !!document.querySelector('.schedule-grid .vtable-row.loading');
      const t0 = performance.now();
      head.querySelector('button').click();
      const wait = () => {
        if ((head.getAttribute('aria-sort') === w && !loading()) || performance.now() - t0 > 20000) {
          requestAnimationFrame(() => done(performance.now() - t0));
        } else requestAnimationFrame(wait);
      };
      requestAnimationFrame(wait);
    }), title, want);
    console.log(`sort by ${title.toLowerCase()}, ${want}: ${ms(took)}`);
  }
} finally {
  await app.stop();
}
