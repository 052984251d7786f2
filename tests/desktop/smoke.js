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

  async function run() {
    await until(() => document.documentElement.dataset.state === 'ready', 'its first view');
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
      Object.keys(table).join() === 'keyways,step,file', text(table));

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
      document.getElementById('notice') !== null, 'the About command');
    check('the menu command reached the page', /Tolvik/.test(document.getElementById('notice-body').textContent));
  }

  run()
    .catch((e) => check('the run', false, e.message))
    .then(() => {
      say(failures ? 'failed' : 'passed');
      host('screenshot');
      host('menu Exit');
    });
})();
