// The window's transport, measured inside the real page (bench/window/run.sh runs it through the
// smoke test hook). Prints "bench: <figure>" lines; not a test: nothing here passes or fails.
(function () {
  'use strict';
  const say = (text) => console.log('bench: ' + text);
  const host = (step) => console.log('tolvik-smoke: ' + step);
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

  // System B: keyway SC1, 4 levels, TMK 2 4 1 3 0, chamber 1 at level 2, chambers 2-3 at level 3,
  // chambers 4-5 at level 4, options 0-9 each, coding on, building "1" (101,011 keys).
  function system(roles, levels, depths) {
    const opts = [];
    for (let d = 0; d < depths; d += 1) opts.push(d % 10);
    return { keyway: 'SC1', levels: levels, tmk: [2, 4, 1, 3, 0],
      chambers: roles.map((role) => ({ role: role, opts: opts.slice() })),
      coding: { enabled: true, building: '1', sep: '', tmk_code: '' } };
  }

  async function timed(work) {
    const start = performance.now();
    const value = await work();
    return [performance.now() - start, value];
  }

  async function run() {
    for (let i = 0; i < 1200 && document.documentElement.dataset.state !== 'ready'; i += 1) await pause(50);
    const sample = (await Api.open_last()).project.system;

    host('memory before the sample builds');
    await pause(1000);
    const times = [];
    for (let i = 0; i < 300; i += 1) times.push((await timed(() => Api.build(sample)))[0]);
    host('memory after 300 sample builds');
    await pause(1000);
    say('sample build round trip: median ' + median(times).toFixed(3) + ' ms over ' + times.length +
      ' calls (fastest ' + Math.min(...times).toFixed(3) + ' ms)');

    const b = system([2, 3, 3, 4, 4], 4, 10);
    host('memory before system B');
    await pause(1000);
    const runs = [];
    let kept = null;
    // The page's longest task while B's answer comes in: how long the page cannot paint or react.
    let longest = 0;
    const tasks = new PerformanceObserver((list) => {
      list.getEntries().forEach((e) => { longest = Math.max(longest, e.duration); });
    });
    tasks.observe({ entryTypes: ['longtask'] });
    for (let i = 0; i < 1; i += 1) {
      kept = null;
      const [ms, design] = await timed(() => Api.build(b));
      runs.push(ms);
      kept = design;
    }
    await pause(100);
    tasks.disconnect();
    say('system B: the page\'s longest task while the answer came in: ' + longest.toFixed(0) + ' ms');
    window.benchKept = kept;
    const text = JSON.stringify(kept);
    const [parse] = await timed(async () => JSON.parse(text));
    say('system B answer parsed alone in the page: ' + parse.toFixed(0) + ' ms');
    say('system B round trip: median ' + median(runs).toFixed(0) + ' ms of ' + runs.map((t) => t.toFixed(0)).join(', ') +
      ' (' + kept.nodes.length + ' keys, ' + (JSON.stringify(kept).length / 1048576).toFixed(1) + ' MiB of JSON)');
    host('memory with system B open');
    await pause(1500);
    window.benchKept = null;

    // The largest answers: systems of growing key counts, sent whole.
    for (const depths of [12, 13, 14]) {
      const s = system([2, 3, 3, 4, 4], 4, depths);
      const [ms, design] = await timed(() => Api.build(s));
      if (design.error) {
        say(depths + ' options a chamber: ' + design.error + ' (' + ms.toFixed(0) + ' ms)');
      } else {
        say(depths + ' options a chamber: ' + design.nodes.length + ' keys, ' +
          (JSON.stringify(design).length / 1048576).toFixed(1) + ' MiB of JSON, ' + ms.toFixed(0) + ' ms');
      }
      host('memory after ' + depths + ' options');
      await pause(1500);
    }
  }

  run()
    .catch((e) => say('failed: ' + e.message))
    .then(() => {
      say('done');
      host('menu Exit');
    });
})();
