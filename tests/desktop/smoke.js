// Runs inside the real window's page (TOLVIK_SMOKE_TEST names this file). It reports through the
// console: "smoke: ok <check>" / "smoke: FAIL <check>: <detail>", then "smoke: passed" or
// "smoke: failed"; lines beginning "tolvik-smoke: " ask the window's test hook for a menu item or
// a screenshot.
(function () {
  'use strict';
  const say = (text) => console.log('smoke: ' + text);
  const host = (step) => console.log('tolvik-smoke: ' + step);
  let failures = 0;

  function check(name, ok, detail) {
    if (ok) {
      say('ok ' + name);
    } else {
      failures += 1;
      say('FAIL ' + name + (detail === undefined ? '' : ': ' + detail));
    }
  }

  const text = (value) => String(JSON.stringify(value)).slice(0, 300);
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  async function until(test, what) {
    for (let i = 0; i < 1200; i += 1) {
      if (test()) return;
      await pause(50);
    }
    throw new Error('the page never showed ' + what);
  }

  // A menu command given before the page has attached is held, then delivered once it attaches.
  const early = document.documentElement.dataset.state !== 'ready';
  if (early) App.menu('smoke-early');

  // The sample system with every chamber progressing over ten depths at levels 2 to 5:
  // 111,101 keys; `depths` options a chamber instead makes it as large as wanted.
  function large_system(depths) {
    const opts = [];
    for (let d = 0; d < depths; d += 1) opts.push(d % 10);
    const chambers = [];
    for (let i = 0; i < 5; i += 1) chambers.push({ role: 2 + (i % 4), opts: opts.slice() });
    return { keyway: 'SC1', levels: 5, tmk: [2, 4, 1, 3, 0], chambers: chambers,
      coding: { enabled: true, building: '1', sep: '', tmk_code: '' } };
  }

  // Resolves true when a script URL loads.
  function script_loads(src) {
    return new Promise((resolve) => {
      const script = document.createElement('script');
      script.onload = () => resolve(true);
      script.onerror = () => resolve(false);
      script.src = src;
      document.head.appendChild(script);
    });
  }

  async function transport() {
    check('the page is served from the window\'s own scheme', location.href === 'tolvik://app/index.html',
      location.href);
    if (early) {
      await until(() => document.documentElement.dataset.lastMenu !== undefined, 'the held command');
      check('a command given before the page attached is delivered after it',
        document.documentElement.dataset.lastMenu === 'smoke-early', document.documentElement.dataset.lastMenu);
    } else {
      say('ok (not run) the page attached before this script ran');
    }

    // Answers fetched from the window's scheme are noted (the socket is the way they should come).
    const fetched = [];
    const xhrOpen = XMLHttpRequest.prototype.open;
    XMLHttpRequest.prototype.open = function (method, url) {
      if (String(url).includes('/~bridge/')) fetched.push(String(url));
      return xhrOpen.apply(this, arguments);
    };

    // Each call answered with its own result, in the order made, whatever the others do.
    const calls = [
      ['keyways', [], (r) => r.step === 2],
      ['build', [{}], (r) => /^\w+Error: /.test(r.error)],
      ['get_settings', [], (r) => typeof r.data_dir === 'string'],
      ['no_such_operation', [], null],
      ['list_projects', [], (r) => Array.isArray(r.projects)],
      ['set_last_view', [], (r) => typeof r.error === 'string'],
    ];
    const order = [];
    const answers = await Promise.all(calls.map(([op, args], i) =>
      Api.call(op, args).then((r) => { order.push(i); return r; }, (e) => { order.push(i); return e; })));
    calls.forEach(([op, , ok], i) => {
      const answer = answers[i];
      check('answer ' + i + ' (' + op + ')', ok ? !(answer instanceof Error) && ok(answer)
        : answer instanceof Error && /^\w+: /.test(answer.message), text(answer instanceof Error ? answer.message : answer));
    });
    check('answers come in the order of the calls', order.join() === '0,1,2,3,4,5', order.join());
    // They came over the page's socket: none was fetched from the window's scheme, the slower way.
    check('calls go over the page\'s socket', fetched.length === 0, fetched.join(' '));
    XMLHttpRequest.prototype.open = xhrOpen;

    // A large answer arrives whole.
    let started = performance.now();
    const large = await Api.build(large_system(10));
    const nodes = large && large.nodes;
    check('a large answer arrives whole', Array.isArray(nodes) && nodes.length === 111101 &&
      typeof nodes[nodes.length - 1].bitting === 'string' && Array.isArray(large.pinning) &&
      large.pinning.length > 0 && typeof large.kit === 'object',
      large && large.error);
    say('info: build of 111,101 keys took ' + Math.round(performance.now() - started) + ' ms to the parsed object');

    // A system beyond what the engine makes is refused from its key count, before any key is made.
    started = performance.now();
    const refused = await Api.build(large_system(100));
    check('a system beyond the engine\'s limit is refused from its key count',
      /^LimitError: this system would make (more than )?\d+ keys, but a system may have at most 1000000 keys/
        .test(refused && refused.error), text(refused));
    say('info: the refusal took ' + Math.round(performance.now() - started) + ' ms');

    // The page's file system access does not exist: it could write any file a user picks.
    check('no file system access pickers', typeof window.showSaveFilePicker === 'undefined' &&
      typeof window.showOpenFilePicker === 'undefined' && typeof window.showDirectoryPicker === 'undefined');

    // 'self' is the ui folder's scheme: no file: URL, not even one of the page's own files.
    const settings = await Api.get_settings();
    const program = String(settings.program_dir).replace(/\\/g, '/').replace(/^(?!\/)/, '/');
    const own = 'file://' + program + '/ui/js/app.js';
    check('the page\'s own files are not reachable as file: URLs', !(await script_loads(own)), own);

    // Links made by script, with no click of the user's, are not handed to the system.
    location.href = 'http://example.invalid/by-script';
    const a = document.createElement('a');
    a.href = 'mailto:smoke@example.invalid?attach=/etc/passwd';
    a.textContent = 'mail';
    document.body.appendChild(a);
    a.click();
    await pause(300);
    check('script-made navigations leave the page where it is', location.href === 'tolvik://app/index.html', location.href);
    host('say script links done');
    // One the user clicks is handed over, a mail link without its query.
    a.style.cssText = 'position:fixed;left:0;top:0;width:60px;height:30px;z-index:99999;background:#fff;display:block';
    await pause(100);
    // (Three clicks, a moment apart: on a busy machine one may come after the page has moved on.)
    for (let i = 0; i < 3; i += 1) {
      host('click 20 15');
      await pause(1000);
    }
    a.remove();
  }

  async function run() {
    await until(() => document.documentElement.dataset.state === 'ready', 'its first view');
    await transport();
    check('the bridge object', typeof Api === 'object' && typeof Api.build === 'function' &&
      typeof QWebChannel === 'undefined', Object.keys(window.Api || {}).join(' '));

    // The header names the open project and carries the number of keys of its design.
    await until(() => document.querySelector('.header[data-keys]:not([data-keys=""])'), 'the sample design');
    const keys = Number(document.querySelector('.header').dataset.keys);
    check('the sample design is shown', keys === 41 &&
      document.getElementById('project-name').textContent === 'Cedar Court Apartments',
      keys + ' keys, message ' + document.getElementById('message').textContent);

    // A call that succeeds: JSON comes back whole, members in order.
    const table = await Api.keyways();
    check('keyways answers', table && table.step === 2 && 'SC1' in table.keyways &&
      Object.keys(table).join() === 'keyways,step,file,problem', text(table));

    // A guarded failure: the error object, nothing else.
    const bad = await Api.build({ levels: 3, chambers: [] });
    check('build without tmk answers the error object', bad !== null && typeof bad === 'object' &&
      Object.keys(bad).join() === 'error' && /^\w+: /.test(bad.error), text(bad));

    // A dialog the user cancels (the test hook cancels it once it is shown).
    const cancelled = await Api.import_project();
    check('a cancelled dialog answers the cancelled result', text(cancelled) === '{"cancelled":true}', text(cancelled));

    // A failure no guard catches rejects the call.
    let rejected = null;
    try {
      await Api.save_csv(42);
    } catch (e) {
      rejected = e;
    }
    check('a save_csv failure rejects the call', rejected instanceof Error && /^\w+: /.test(rejected.message),
      String(rejected));

    // Calls made together are answered one after another, each with its own result.
    const [first, second] = await Promise.all([Api.keyways(), Api.build({})]);
    check('calls made together', first.step === 2 && typeof second.error === 'string', text([second]));

    // The page's policy refuses inline script, and the window stays on its page.
    const inline = document.createElement('script');
    inline.textContent = 'window.smokeInline = true;';
    document.head.appendChild(inline);
    check('inline script is refused', window.smokeInline === undefined);
    const here = location.href;
    location.href = 'file:///etc/hostname';
    await pause(500);
    check('the window stays on its page', location.href === here && typeof Api === 'object', location.href);

    // Nothing is loaded from outside the ui folder: the test put a script in the data folder.
    const settings = await Api.get_settings();
    const outside = 'file://' + String(settings.data_dir).replace(/\\/g, '/').replace(/^(?!\/)/, '/') + '/outside.js';
    const loaded = await new Promise((resolve) => {
      const script = document.createElement('script');
      script.onload = () => resolve(true);
      script.onerror = () => resolve(false);
      script.src = outside;
      document.head.appendChild(script);
    });
    check('a script outside the ui folder is not loaded', !loaded && window.smokeOutside === undefined, outside);

    // A menu command chosen in the menu bar reaches App.menu.
    host('menu About');
    await until(() => document.documentElement.dataset.lastMenu === 'about' &&
      document.getElementById('about') !== null, 'the About command');
    check('the menu command reached the page', /Tolvik/.test(document.getElementById('about').textContent));
    // The About box is a dialog of the page: close it as a user would, so nothing stays open (the
    // window's Exit waits for the page's open dialogs). Escape goes to the focused element, and the
    // box may take a frame to take the focus, so it is pressed until the box has gone.
    await until(() => {
      if (!document.getElementById('about')) return true;
      document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      return false;
    }, 'the About box closing');

    // The page's Print buttons call window.print(): the window answers with its print dialog, one
    // after another (the test hooks print to a PDF file, cancel, or print where no file can be
    // made), and the page goes on working. run_smoke.sh looks at what was printed.
    window.print();
    window.print();
    window.print();
    const after = await Api.keyways();
    check('the page works on after printing', after && after.step === 2, text(after));
  }

  run()
    .catch((e) => check('the run', false, e.message))
    .then(() => {
      say(failures ? 'failed' : 'passed');
      host('screenshot');
      host('menu Exit');
    });
})();
