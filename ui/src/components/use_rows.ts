// Connects row windows (state/row_windows.ts) to a Preact component: one set of windows per
// component, kept while it is shown, and drawn again whenever a page of rows arrives.
import { useLayoutEffect, useState } from 'preact/hooks';

interface Heard { subscribe(listener: () => void): () => void }

export function useRowWindows<W extends Heard>(make: () => W): W {
  const [windows] = useState(make);
  const [, setTick] = useState(0);
  useLayoutEffect(() => windows.subscribe(() => setTick((t) => t + 1)), [windows]);
  return windows;
}
