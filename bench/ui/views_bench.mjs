// Every view of the page opened on system B (101,011 keys) in the real window: for each, the
// longest gap between painted frames in the 6 s after its sidebar button is clicked, and how many
// table rows it draws. Not a test: it prints figures.
//
//   node bench/ui/views_bench.mjs            (TOLVIK_BUILD defaults to ./build)
import { cannotRun, startTolvik, workFolder } from '../../tests/ui/harness.mjs';
import { project, systemB, writeProjects } from '../../tests/ui/key_fixtures.mjs';

const why = cannotRun();
if (why) { console.error(`cannot run: ${why}`); process.exit(2); }

const VIEWS = ['schedule', 'pinning', 'lockchart', 'order', 'audit', 'keyways', 'decoder', 'design', 'projects'];
const WATCH_MS = 6000;

const work = workFolder('bench-views');
writeProjects(`${work}/data`, project('System B', 'system_b.json', systemB()));
const app = await startTolvik('bench-views', { work });
const { page } = app;
try {
  await page.waitForFunction(() => document.documentElement.dataset.designs === '1', { timeout: 300000, polling: 250 });
  for (const view of VIEWS) {
    const seen = await page.evaluate((v, watch) => new Promise((done) => {
      const gaps = [];
      let last = performance.now();
      let watching = true;
      const frame = (t) => { gaps.push(t - last); last = t; if (watching) requestAnimationFrame(frame); };
      requestAnimationFrame(frame);
      document.querySelector(`#nav-${v}`).click();
      setTimeout(() => {
        watching = false;
        done({
          worst: Math.max(...gaps),
          busy: document.documentElement.dataset.busy === 'yes',
          rows: document.querySelectorAll('.vtable-body .vtable-row').length,
        });
      }, watch);
    }), view, WATCH_MS);
    console.log(`${view}: longest frame ${seen.worst.toFixed(0)} ms, ${seen.rows} table rows drawn${seen.busy ? ', still working' : ''}`);
  }
} finally {
  await app.stop();
}
