// The page's figures in the real window (not a test): the sample, system B (101,011 keys) and a
// system near the engine's limit (900,011 keys), and system B recorded as an existing system (its
// bitting list imported), each line named as the figure it measures.
//
//   node bench/ui/figures.mjs [sample] [b] [900k] [survey]   (all four when none is named; after
//                                                            building; TOLVIK_BUILD names another build)
//
// "Drawn" is the end of the first frame painted once the view shows the design asked for and nothing
// in it is still waiting for rows: no row "Loading…", no list marked busy. Frame gaps are the time between
// painted frames (requestAnimationFrame time stamps); 16.7 ms is a smooth 60 Hz.
import { cannotRun, startTolvik, workFolder } from '../../tests/ui/harness.mjs';
import { project, sampleProject, systemB, writeProjects } from '../../tests/ui/key_fixtures.mjs';
import { systemBList } from '../../tests/ui/survey_fixture.mjs';
import { scrollGaps } from './scroll_probe.mjs';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

const why = cannotRun();
if (why) { console.error(`cannot run: ${why}`); process.exit(2); }

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const ms = (x) => `${x.toFixed(x < 100 ? 1 : 0)} ms`;
const mib = (m) => `${m.rss.toFixed(0)} MiB (most ${m.peak.toFixed(0)} MiB)`;

/** Keyway SC4, 3 levels: 900,011 keys. */
function system900k() {
  const all = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9];
  const c = (role, opts) => ({ role, opts });
  return {
    keyway: 'SC4', levels: 3, tmk: [3, 5, 2, 7, 4, 6],
    chambers: [c(2, all), c(3, all), c(3, all), c(3, all), c(3, all), c(3, all.slice(0, 9))],
    coding: { enabled: true, building: '1', sep: '', tmk_code: '' },
  };
}

/** Runs in the page: whether the view shows a design and waits for nothing. */
function settled() {
  const view = document.querySelector('#view');
  return !!document.querySelector('.header')?.dataset.keys && !!view
    && !view.querySelector('[aria-busy="true"], .vtable-row.loading, .loading, .tree-wait');
}
const SETTLED = `(${settled.toString()})()`;

/** Runs `act` (page code) and times it to the end of the first frame painted once `done` (page
 *  code, an expression) holds: checked as each frame begins, and when it holds, the time is taken
 *  once that frame has been painted (the first task after it). Gives up after `limit` ms. The code
 *  goes as text (the page's content policy refuses code made from text inside it). */
function timed(page, act, done, limit = 60000) {
  return page.evaluate(`new Promise((resolve) => {
    const t0 = performance.now();
    ${act};
    const painted = () => { const c = new MessageChannel(); c.port1.onmessage = () => resolve(performance.now() - t0); c.port2.postMessage(0); };
    const wait = () => {
      if ((${done}) || performance.now() - t0 > ${limit}) painted();
      else requestAnimationFrame(wait);
    };
    requestAnimationFrame(wait);
  })`);
}

/** Clicks the toggle of `depth` in `chamber` of the Design view's options table. */
const toggle = (chamber, depth) => `[...document.querySelectorAll('tr[data-chamber="${chamber}"] .toggle')]
  .find((b) => b.firstChild.textContent === '${depth}').click()`;
/** A new design has been shown since `before` and the view is settled. */
const designedSince = (before) => `Number(document.documentElement.dataset.designs) > ${before} && ${SETTLED}`;
const designs = (page) => page.evaluate(() => Number(document.documentElement.dataset.designs || 0));

/** Times `rounds` toggles of `depth` in `chamber` (off, on, off, ...) to the design drawn. */
async function toggles(page, chamber, depth, rounds) {
  const times = [];
  for (let i = 0; i < rounds; i += 1) {
    times.push(await timed(page, toggle(chamber, depth), designedSince(await designs(page))));
    await new Promise((r) => setTimeout(r, 50));
  }
  return times;
}

/** Frame gaps while something runs in the page for `watchMs`. */
function frameGaps(page, act, watchMs) {
  return page.evaluate(`new Promise((done) => {
    const gaps = [];
    let last = performance.now();
    let watching = true;
    const frame = (t) => { gaps.push(t - last); last = t; if (watching) requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
    ${act};
    setTimeout(() => { watching = false; done(Math.max(...gaps)); }, ${watchMs});
  })`);
}

/** The longest frame while the list `selector` names is scrolled 6,000 px a frame from its top. */
async function worstScrollFrame(page, selector) {
  return Math.max(...await scrollGaps(page, selector, 6000));
}

async function sample() {
  // The sample without its labels: a toggle that renumbers labelled keys asks first where they go.
  const work = workFolder('figures-sample');
  writeProjects(join(work, 'data'), project('Sample', 'sample.json', sampleProject().system));
  writeFileSync(join(work, 'data', 'settings.json'), JSON.stringify({ last_project: 'sample.json' }));
  const t0 = Date.now();
  const app = await startTolvik('figures-sample', { work });
  try {
    const { page } = app;
    await page.waitForFunction(() => document.documentElement.dataset.firstDesignAt);
    const at = await page.evaluate(() => ({ ready: Number(document.documentElement.dataset.readyAt), design: Number(document.documentElement.dataset.firstDesignAt) }));
    console.log(`sample: page ready ${at.ready - t0} ms, design shown ${at.design - t0} ms after the program started`);
    await app.showView('design');
    const times = await toggles(page, 1, 8, 15);
    console.log(`sample: an option toggled to the rebuilt design drawn: median ${ms(median(times))}, most ${ms(Math.max(...times))} (15 toggles)`);
  } finally {
    await app.stop();
  }
}

/** Opens the project `name` from the Projects view and times it to its design drawn. */
async function openFromProjects(app, name, keys) {
  await app.showView('projects');
  return timed(app.page, `document.querySelector('button[aria-label="Open ${name}"]').click()`,
    `document.querySelector('.header')?.dataset.keys === '${keys}' && ${SETTLED}`, 120000);
}

async function systemBFigures() {
  const work = workFolder('figures-b');
  writeProjects(join(work, 'data'), sampleProject(), project('System B', 'system_b.json', systemB()));
  const app = await startTolvik('figures-b', { work });
  try {
    const { page } = app;
    await app.showView('design');
    console.log(`B: project opened to its design drawn: ${ms(await openFromProjects(app, 'System B', '101011'))} from the click`);
    await app.showView('design');
    const times = await toggles(page, 5, 9, 4);
    console.log(`B: an option toggled to the rebuilt design drawn (Design view): ${times.map(ms).join(', ')}`);

    // The schedule rebuilt: undo and redo of a toggle while the Schedule is shown.
    await page.evaluate(toggle(5, 9));
    await page.waitForFunction(settled);
    await app.showView('schedule');
    const undo = [];
    for (const key of ['z', 'y', 'z', 'y']) {
      const before = await designs(page);
      undo.push(await timed(page, `document.querySelector('.key-filter').blur();
        document.dispatchEvent(new KeyboardEvent('keydown', { key: '${key}', ctrlKey: true, bubbles: true }))`, designedSince(before)));
    }
    console.log(`B: an option toggled (undo, redo) to the rebuilt schedule drawn: ${undo.map(ms).join(', ')}`);

    // A filter typed a letter at a time ("1", "10", "100", "1000"), each letter timed to the rows
    // drawn (the filter box waits for a pause in the typing first).
    const letters = [];
    const typed = '1000';
    await page.evaluate(() => { const f = document.querySelector('.key-filter'); f.value = ''; f.dispatchEvent(new Event('input', { bubbles: true })); });
    await page.waitForFunction(settled);
    for (let i = 1; i <= typed.length; i += 1) {
      const text = typed.slice(0, i);
      letters.push(await timed(page, `const f = document.querySelector('.key-filter'); f.value = '${text}';
        f.dispatchEvent(new Event('input', { bubbles: true }))`,
      `document.querySelector('#schedule-count').dataset.filter === '${text}' && ${SETTLED}`));
    }
    console.log(`B: a filter typed one more letter to the rows drawn: ${letters.map(ms).join(', ')}`);
    await page.evaluate(() => { const f = document.querySelector('.key-filter'); f.value = ''; f.dispatchEvent(new Event('input', { bubbles: true })); });
    await page.waitForFunction(settled);

    const worst = await worstScrollFrame(page, '.schedule-grid .vtable-body');
    console.log(`B: schedule scrolled 6,000 px a frame, worst frame: ${ms(worst)}`);

    const longest = [];
    for (const view of ['schedule', 'pinning', 'lockchart', 'order', 'audit', 'keyways', 'decoder', 'design', 'projects']) {
      if (view === 'schedule') await app.showView('design');
      const gap = await frameGaps(page, `document.querySelector('#nav-${view}').click()`, 4000);
      longest.push(`${view} ${ms(gap)}`);
    }
    console.log(`B: every view opened, longest frame: ${longest.join(', ')}`);
    await app.showView('schedule');
    console.log(`B: page process with B open: ${mib(app.pageMemory())}`);
  } finally {
    await app.stop();
  }
}

async function nearLimit() {
  const work = workFolder('figures-900k');
  writeProjects(join(work, 'data'), sampleProject(), project('Campus', 'campus.json', system900k()));
  const app = await startTolvik('figures-900k', { work });
  try {
    const { page } = app;
    console.log(`900k: project opened to its design drawn: ${ms(await openFromProjects(app, 'Campus', '900011'))} from the click`);
    await app.showView('design');
    const times = await toggles(page, 6, 8, 2);
    console.log(`900k: an option toggled to the rebuilt design drawn: ${times.map(ms).join(', ')}`);
    await app.showView('schedule');
    console.log(`900k: page process with the system open: ${mib(app.pageMemory())}`);
  } finally {
    await app.stop();
  }
}

/** Runs in the page: the Survey view shows the record as it stands and its tables wait for nothing. */
function surveyDrawn() {
  const view = document.querySelector('#view .survey');
  return !!view && view.dataset.built === 'ready' && !view.querySelector('.vtable-row.loading, [aria-busy="true"]');
}
const SURVEY_DRAWN = `(${surveyDrawn.toString()})()`;
/** Page code that notes when the Survey view starts reading the record again (its data-built goes
 *  "busy"), so "drawn" after an edit means drawn for the edited record, not the one before it. */
const WATCH_BUSY = `window.__surveyBusy = false;
  new MutationObserver((_, o) => { if (document.querySelector('.survey[data-built="busy"]')) { window.__surveyBusy = true; o.disconnect(); } })
    .observe(document.querySelector('#view'), { attributes: true, subtree: true, attributeFilter: ['data-built'] })`;

async function surveyFigures() {
  const work = workFolder('figures-survey');
  writeProjects(join(work, 'data'), sampleProject());
  const file = join(work, 'System B.csv');
  writeFileSync(file, systemBList());
  const app = await startTolvik('figures-survey', { work });
  try {
    const { page } = app;
    await app.showView('projects');
    await page.click('#projects-import-survey');
    await page.select('#import-keyway', 'SC1');
    app.answerDialogs(file);
    const preview = `/101,011 keys and 100,000 locks/.test(document.querySelector('#import-summary')?.textContent || '')
      && !document.querySelector('.dialog .vtable-row.loading, .dialog [aria-busy="true"]')`;
    console.log(`survey: B's list chosen to its preview drawn: ${ms(await timed(page, `document.querySelector('#import-choose').click()`, preview, 120000))}`);
    console.log(`survey: "Create project" to the Survey view drawn: ${ms(await timed(page, `document.querySelector('#import-create').click()`,
      `!document.querySelector('.dialog') && ${SURVEY_DRAWN}`, 120000))}`);

    // The top key's notes changed through its dialog, timed from "Save key" to the view drawn again.
    await page.click('button[aria-label="Edit key GM"]');
    await page.waitForSelector('#key-notes');
    await app.typeInto('#key-notes', 'figures');
    const edited = await timed(page, `${WATCH_BUSY}; document.querySelector('#key-save').click()`,
      `window.__surveyBusy && ${SURVEY_DRAWN} && /figures/.test(document.querySelector('[role="table"][aria-label="Keys of the recorded system"]').textContent)`, 120000);
    console.log(`survey: one key edited to the Survey view drawn again: ${ms(edited)}`);

    const worst = await worstScrollFrame(page, '[role="table"][aria-label="Keys of the recorded system"] .vtable-body');
    console.log(`survey: keys table scrolled 6,000 px a frame, worst frame: ${ms(worst)}`);

    const audited = `document.querySelector('.audit-summary')?.getAttribute('aria-busy') === 'false' && !!document.querySelector('#audit-interchange')
      && !!document.querySelector('.audit-locks .vtable-row') && !document.querySelector('.audit-locks .vtable-row.loading, .audit-table[aria-busy="true"]')`;
    console.log(`survey: Audit view opened to the record's audit drawn: ${ms(await timed(page, `document.querySelector('#nav-audit').click()`, audited, 120000))}`);
    console.log(`survey: page process with B recorded: ${mib(app.pageMemory())}`);
  } finally {
    await app.stop();
  }
}

const asked = process.argv.slice(2);
const wants = (name) => asked.length === 0 || asked.includes(name);
if (wants('sample')) await sample();
if (wants('b')) await systemBFigures();
if (wants('900k')) await nearLimit();
if (wants('survey')) await surveyFigures();
