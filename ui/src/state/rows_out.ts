// How many windows of rows the views have asked of the back end and not yet heard. Typing in the
// key filter asks at once while none is out, and otherwise waits for them: a burst of keystrokes
// filters a large design once per answer, not once per letter, and never after a fixed pause.
let out = 0;
const whenNone = new Set<() => void>();

/** Windows asked and not yet answered. */
export function rowsOut(): number { return out; }

/** A window was asked; `answered` says it has come back (or failed). Each is counted once. */
export function rowsAsked(): () => void {
  out += 1;
  let done = false;
  return () => {
    if (done) return;
    done = true;
    out -= 1;
    if (out > 0) return;
    const waiting = [...whenNone];
    whenNone.clear();
    waiting.forEach((f) => f());
  };
}

/** Runs `f` once no window is out (at once when none is); returns what forgets it. */
export function whenNoRowsOut(f: () => void): () => void {
  if (out === 0) { f(); return () => undefined; }
  whenNone.add(f);
  return () => { whenNone.delete(f); };
}
