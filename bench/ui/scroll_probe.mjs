// One probe of scrolling for the figures: the list's body is scrolled by a fixed step on every
// animation frame, from its top, and the gaps between frames (requestAnimationFrame time stamps)
// are collected; 16.7 ms is a smooth 60 Hz.

/** The gaps between 240 frames while the list `selector` names is scrolled `step` px a frame. */
export function scrollGaps(page, selector, step) {
  return page.evaluate((sel, px) => new Promise((done) => {
    const body = document.querySelector(sel);
    body.scrollTop = 0;
    const gaps = [];
    let last = 0;
    let n = 0;
    const frame = (t) => {
      if (last) gaps.push(t - last);
      last = t;
      body.scrollTop += px;
      if (++n < 240) requestAnimationFrame(frame); else done(gaps);
    };
    requestAnimationFrame(frame);
  }), selector, step);
}
