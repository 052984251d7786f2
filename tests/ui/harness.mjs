// Starts the real program for a UI test and drives its page over the DevTools protocol.
//
//   const app = await startTolvik('projects');   // a fresh data folder, the sample in it
//   await app.page.click('#nav-design');
//   await app.checkAccessibility('design');       // axe-core: no serious or critical findings
//   await app.shot('design');                     // build/tests/ui/shots/design.png
//   await app.stop();
//
// The program runs under xvfb-run with its own data folder (TOLVIK_DATA), a fixed clock
// (TOLVIK_NOW), a comma-decimal locale when the machine has one, and the test hook for native file
// dialogs (TOLVIK_TEST_DIALOGS): `app.answerDialogs(path, ...)` queues the paths the next dialogs
// answer (an empty string cancels), `app.dialogLog()` lists the dialogs shown.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, writeFileSync, existsSync, rmSync, appendFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import puppeteer from 'puppeteer-core';

const require = createRequire(import.meta.url);
const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, '..', '..');
export const build = process.env.TOLVIK_BUILD || join(repo, 'build');
export const program = process.env.TOLVIK_PROGRAM || join(build, 'src', 'shell', 'tolvik');
export const bridge = process.env.TOLVIK_BRIDGE_PROGRAM || join(build, 'src', 'tools', 'tolvik-bridge');
export const shots = process.env.TOLVIK_UI_SHOTS || join(build, 'tests', 'ui', 'shots');
export const NOW = '2025-03-05 14:30';

/** Why the UI tests cannot run here, or false when they can (use as `test(name, { skip: cannotRun() }, ...)`). */
export function cannotRun() {
  if (!existsSync(program)) return `the program is not built: ${program}`;
  try { execFileSync('sh', ['-c', 'command -v xvfb-run'], { stdio: 'ignore' }); } catch { return 'xvfb-run is not installed'; }
  return false;
}

/** Why tests that answer native file dialogs cannot run, or false: the window must have the hook. */
export function noDialogHook() {
  const why = cannotRun();
  if (why) return why;
  try {
    execFileSync('grep', ['-q', 'TOLVIK_TEST_DIALOGS', program], { stdio: 'ignore' });
    return false;
  } catch { return 'this window has no test hook for native file dialogs (TOLVIK_TEST_DIALOGS)'; }
}

/** Why keys cannot be pressed on the window's keyboard (tests/ui/xkeys.py needs python3 and XTest), or false. */
export function noKeyboard() {
  const why = cannotRun();
  if (why) return why;
  try {
    execFileSync('python3', ['-c', 'import ctypes; ctypes.CDLL("libX11.so.6"); ctypes.CDLL("libXtst.so.6")'], { stdio: 'ignore' });
    return false;
  } catch { return 'pressing keys on the window\'s keyboard needs python3 with libX11 and libXtst'; }
}

/** The X display (and its authority file) of the program running on data folder `data`. */
function displayOf(data) {
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    let env;
    try { env = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0'); } catch { continue; }
    const get = (name) => env.find((e) => e.startsWith(`${name}=`))?.slice(name.length + 1);
    if (get('TOLVIK_DATA') === data && get('DISPLAY')) return { DISPLAY: get('DISPLAY'), XAUTHORITY: get('XAUTHORITY') ?? '' };
  }
  throw new Error(`no program with a display runs on ${data}`);
}

/** The resident memory, in MiB, of the page's process (the web engine's renderer) of the program
 *  running on data folder `data`: VmRSS, and VmHWM, the most it has held. The renderer is forked
 *  from the engine's zygote, whose command line it keeps: it is the largest process whose parent
 *  is a zygote of this program. */
export function pageMemory(data) {
  const read = (pid, what) => { try { return readFileSync(`/proc/${pid}/${what}`, 'utf8'); } catch { return ''; } };
  const zygotes = new Set(readdirSync('/proc').filter((pid) => /^\d+$/.test(pid)
    && read(pid, 'cmdline').includes('--type=zygote') && read(pid, 'environ').split('\0').includes(`TOLVIK_DATA=${data}`)));
  let found = null;
  for (const pid of zygotes) {
    const status = read(pid, 'status');
    if (!zygotes.has((/^PPid:\s+(\d+)/m.exec(status) ?? [])[1])) continue;
    const kib = (name) => Number((new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(status) ?? [])[1] ?? NaN);
    const memory = { rss: kib('VmRSS') / 1024, peak: kib('VmHWM') / 1024 };
    if (!found || memory.rss > found.rss) found = memory;
  }
  if (!found) throw new Error(`no page process runs on ${data}`);
  return found;
}

function freePort() {
  return new Promise((ok, fail) => {
    const server = createServer();
    server.unref();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => ok(port));
    });
  });
}

function commaLocale() {
  try {
    const list = execFileSync('locale', ['-a'], { encoding: 'utf8' }).split('\n');
    const found = list.find((l) => /^nb_NO\.utf-?8$/i.test(l.trim()));
    return found ? 'nb_NO.UTF-8' : null;
  } catch { return null; }
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/** Runs tolvik-bridge on one data folder: each request is [op, args, answers?]; gives the results. */
export function runBridge(data, requests) {
  const input = requests.map(([op, args, answers]) => JSON.stringify({ op, args: args ?? [], answers: answers ?? [] })).join('\n') + '\n';
  const out = execFileSync(bridge, [], { input, encoding: 'utf8', maxBuffer: 1 << 30, env: { ...process.env, TOLVIK_DATA: data, TOLVIK_NOW: NOW } });
  return out.trim().split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l).result);
}

/** A fresh work folder: data/ (the data folder) and whatever a test puts beside it. */
export function workFolder(name) {
  const dir = mkdtempSync(join(tmpdir(), `tolvik-ui-${name}-`));
  mkdirSync(join(dir, 'data'));
  return dir;
}

/** Empties the field under `selector` and types `text` into it, as a user selecting all would. */
export async function typeInto(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  if (text) await page.type(selector, text);
}

/**
 * Waits until a list that draws only the rows in sight (`rows` under the scroller `scroller`) has
 * drawn those of where it is scrolled to: it draws them a frame after the scroll, and a row read
 * from the back end (class "loading" until it comes) once its page has come.
 */
export function waitDrawn(page, scroller, rows) {
  return page.waitForFunction((s, r) => {
    const el = document.querySelector(s);
    const drawn = el ? [...el.querySelectorAll(r)] : [];
    if (!drawn.length || drawn.some((x) => x.classList.contains('loading'))) return false;
    const sight = el.getBoundingClientRect();
    const all = drawn[0].parentElement.getBoundingClientRect();
    const boxes = drawn.map((x) => x.getBoundingClientRect());
    return Math.min(...boxes.map((b) => b.top)) <= Math.max(sight.top, all.top) + 1
      && Math.max(...boxes.map((b) => b.bottom)) >= Math.min(sight.bottom, all.bottom) - 1;
  }, {}, scroller, rows);
}

/** Presses Ctrl with `key` (save, undo, redo). */
export async function pressCtrl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// What each view shows once the parts it asks the back end for have come (a view shows at once and
// fills in as answers arrive): the project list, the design with its interchange line, the selected
// key's blade, the cylinders, the chart, the audit, the order preview, the keyway file and blade.
const VIEW_FILLED = {
  projects: () => !!document.querySelector('.projects-table tbody tr, .projects .empty'),
  // The interchange line is checked for systems under 5,000 keys only.
  design: () => !!document.querySelector('.header')?.dataset.keys
    && (Number(document.querySelector('.header').dataset.keys) >= 5000
      || !!document.querySelector('#interchange[data-interchange], #interchange.bad-text, #design-error'))
    && !!document.querySelector('#design-summary[aria-busy="false"], #design-error'),
  schedule: () => !!document.querySelector('#blade svg, .key-details .blade-box.bad-text')
    || /no blade to draw/.test(document.querySelector('.key-details')?.textContent || ''),
  pinning: () => !!document.querySelector('#pinning-count') && !!document.querySelector('.cyl, .cyl-list .empty'),
  lockchart: () => !!document.querySelector('.chart-scroll .row-head') && !document.querySelector('.chart-scroll .loading'),
  survey: () => !!document.querySelector('.survey[data-built="ready"], .survey[data-built="error"], .survey-empty'),
  audit: () => document.querySelector('.audit-summary')?.getAttribute('aria-busy') === 'false'
    && !!document.querySelector('#audit-interchange, #audit-error'),
  order: () => !!document.querySelector('.order-preview[data-preview="current"]'),
  keyways: () => !!document.querySelector('#keyways-file')?.textContent
    && !!document.querySelector('#keyways-blade svg, .kw-preview .bad-text, .kw-preview > p.muted:not(.small)'),
  decoder: () => !!document.querySelector('#decoder-cut-1'),
};

/**
 * Starts tolvik. `options.work`: a folder from workFolder() (made fresh when absent), whose data/
 * may already hold projects or settings; `options.env`: more environment.
 */
export async function startTolvik(name, options = {}) {
  const work = options.work ?? workFolder(name);
  const data = join(work, 'data');
  const runtime = join(work, 'runtime');
  const home = join(work, 'home');
  mkdirSync(runtime, { recursive: true, mode: 0o700 });
  mkdirSync(home, { recursive: true });
  const dialogs = join(work, 'dialogs.txt');
  writeFileSync(dialogs, '');
  const port = await freePort();
  const env = {
    ...process.env,
    TOLVIK_DATA: data,
    TOLVIK_NOW: NOW,
    TOLVIK_TEST_DIALOGS: dialogs,
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
    XDG_RUNTIME_DIR: runtime,
    HOME: home,
    ...options.env,
  };
  if (process.getuid && process.getuid() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  const locale = commaLocale();
  if (locale) env.LC_ALL = locale;
  for (const v of ['TOLVIK_SMOKE_TEST', 'TOLVIK_SMOKE_SHOT', 'QT_QPA_PLATFORM', 'APPDATA', 'XDG_DATA_HOME']) delete env[v];

  const log = join(work, 'tolvik.log');
  writeFileSync(log, '');
  const child = spawn('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', program], {
    env, detached: true, stdio: ['ignore', 'pipe', 'pipe'],
  });
  child.stdout.on('data', (d) => appendFileSync(log, d));
  child.stderr.on('data', (d) => appendFileSync(log, d));
  let exited = null;
  const exit = new Promise((ok) => child.on('exit', (code, signal) => { exited = { code, signal }; ok(exited); }));

  const browserURL = `http://127.0.0.1:${port}`;
  let browser = null;
  for (let i = 0; i < 300 && !browser; i += 1) {
    if (exited) throw new Error(`tolvik ended before its page could be reached (${JSON.stringify(exited)}); log:\n${readFileSync(log, 'utf8')}`);
    try {
      browser = await puppeteer.connect({ browserURL, defaultViewport: null });
    } catch {
      await pause(200);
    }
  }
  if (!browser) throw new Error(`no DevTools endpoint at ${browserURL}; log:\n${readFileSync(log, 'utf8')}`);

  let page = null;
  for (let i = 0; i < 200 && !page; i += 1) {
    const pages = await browser.pages();
    page = pages.find((p) => /index\.html/.test(p.url())) ?? null;
    if (!page) await pause(100);
  }
  if (!page) throw new Error('the window shows no page');
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.waitForFunction(() => document.documentElement.dataset.state === 'ready', { timeout: 60000 });

  const app = {
    work, data, page, browser, log, errors,
    /** The program's process has ended (after window.close(), say). */
    exited: () => exited,
    waitExit: (ms = 20000) => Promise.race([exit, pause(ms).then(() => null)]),
    /** Ends the program; its work folder goes too unless `keepWork` (a restart on it follows). */
    async stop({ keepWork = false } = {}) {
      try { browser.disconnect(); } catch { /* gone */ }
      if (!exited) {
        try { process.kill(-child.pid, 'SIGTERM'); } catch { /* gone */ }
        await Promise.race([exit, pause(5000)]);
        if (!exited) { try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ } }
      }
      if (!process.env.TOLVIK_UI_KEEP && !keepWork) rmSync(work, { recursive: true, force: true });
    },
    /** Saves a screenshot as <shots>/<name>.png. */
    async shot(shotName) {
      mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: join(shots, `${shotName}.png`) });
    },
    /** Runs axe-core on the page (or on the part `within` selects, such as '#view'); gives the
     *  serious and critical findings (empty when none). */
    async checkAccessibility(within = null) {
      const loaded = await page.evaluate(() => typeof window.axe === 'object');
      if (!loaded) await page.evaluate(readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8'));
      const found = await page.evaluate(async (sel) => {
        const r = await window.axe.run(sel ?? document, { resultTypes: ['violations'] });
        return r.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help, nodes: v.nodes.slice(0, 3).map((n) => n.target.join(' ')) }));
      }, within);
      return found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
    },
    /** Queues answers for the next native file dialogs ('' cancels one). */
    answerDialogs(...paths) { appendFileSync(dialogs, paths.map((p) => `${p}\n`).join('')); },
    /** The dialogs shown so far, as the hook logged them. */
    dialogLog() {
      const f = `${dialogs}.log`;
      return existsSync(f) ? readFileSync(f, 'utf8').trim().split('\n').filter(Boolean).map((l) => JSON.parse(l)) : [];
    },
    /** Shows a view from the sidebar and waits until it is filled in from the back end's answers
     *  (for a project whose keys can be worked out). */
    async showView(view) {
      await page.click(`#nav-${view}`);
      await page.waitForFunction((v) => document.querySelector('#view')?.classList.contains(`view-${v}`), {}, view);
      const filled = VIEW_FILLED[view];
      if (!filled) throw new Error(`the harness does not know when the ${view} view is filled in`);
      await page.waitForFunction(filled, { timeout: 30000 });
    },
    /** The page process's resident memory now and at most, in MiB. */
    pageMemory: () => pageMemory(data),
    /** Sends a menu command as the window's menu bar does. */
    menu: (cmd) => page.evaluate((c) => window.App.menu(c), cmd),
    /** Waits until the page's text under `selector` matches `pattern`. */
    waitText: (selector, pattern, timeout = 20000) => page.waitForFunction((s, src, flags) => {
      const el = document.querySelector(s);
      return !!el && new RegExp(src, flags).test(el.textContent || '');
    }, { timeout }, selector, pattern.source, pattern.flags),
    text: (selector) => page.$eval(selector, (el) => el.textContent),
    /** Waits for the next design after `since` (the count in data-designs). */
    async designsShown() { return Number(await page.evaluate(() => document.documentElement.dataset.designs || 0)); },
    async waitDesign(since) {
      await page.waitForFunction((n) => Number(document.documentElement.dataset.designs || 0) > n, { timeout: 30000 }, since);
    },
    /** Clicks the dialog button with this text in the topmost in-page dialog. */
    async dialogButton(label) {
      await page.waitForSelector('.dialog');
      const clicked = await page.evaluate((l) => {
        const boxes = document.querySelectorAll('.dialog');
        const box = boxes[boxes.length - 1];
        const b = [...box.querySelectorAll('button')].find((x) => x.textContent.trim() === l);
        if (b) b.click();
        return !!b;
      }, label);
      if (!clicked) throw new Error(`no dialog button "${label}"`);
    },
    /** The title of the topmost in-page dialog, once it has taken the focus: a dialog gives it to
     *  its first control a frame after it is drawn, so keys typed before that go elsewhere. */
    async dialogTitle() {
      await page.waitForFunction(() => {
        const d = document.querySelectorAll('.dialog');
        return d.length > 0 && d[d.length - 1].contains(document.activeElement);
      });
      return page.evaluate(() => { const d = document.querySelectorAll('.dialog h2'); return d[d.length - 1].textContent; });
    },
    typeInto: (selector, text) => typeInto(page, selector, text),
    ctrl: (key) => pressCtrl(page, key),
    /** Presses keys on the display's keyboard (X key names: "Control_L+s"), where a user's go:
     *  through the window's menu shortcuts before the page. (ctrl() and page.keyboard send keys
     *  straight into the page.) Needs noKeyboard() to be false. */
    async pressOnKeyboard(keys) {
      const x = { ...process.env, ...displayOf(data) };
      const run = (what) => execFileSync('python3', [join(here, 'xkeys.py'), x.DISPLAY, what], { env: x, stdio: ['ignore', 'ignore', 'pipe'] });
      run('focus');
      await page.waitForFunction(() => document.hasFocus());
      run(keys);
    },
    async clickText(selector, label) {
      const ok = await page.evaluate((s, l) => {
        const el = [...document.querySelectorAll(s)].find((x) => x.textContent.trim() === l);
        if (el) el.click();
        return !!el;
      }, selector, label);
      if (!ok) throw new Error(`nothing under ${selector} reads "${label}"`);
    },
  };
  return app;
}

/** Reads a project file of a data folder. */
export function readProject(data, file) {
  return JSON.parse(readFileSync(join(data, 'projects', file), 'utf8'));
}
