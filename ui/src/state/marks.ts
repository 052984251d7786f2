// What the page writes on its root element for the UI tests and the figures to wait on (designs
// shown, audits answered, the order preview's request, when the page was ready ...): data-*
// attributes of <html>, written only here (the theme's data-mode and data-theme are the style's).

export function mark(name: string, value: string | number): void {
  document.documentElement.dataset[name] = String(value);
}

/** Adds one to a count mark. */
export function countMark(name: string): void {
  mark(name, Number(document.documentElement.dataset[name] || 0) + 1);
}

/** Sets a time mark once: later calls leave the first time. */
export function markFirstTime(name: string): void {
  if (!document.documentElement.dataset[name]) mark(name, Date.now());
}
