// Connects row windows (state/row_windows.ts) to a Preact component: one set of windows per
// component, kept while it is shown, and drawn again when pages of rows have arrived. Pages that
// arrive within one frame are drawn together, once, as that frame begins: while a long list is
// scrolled fast, several answers come between two frames, and drawing the view for each would
// take longer than the frame.
import { useLayoutEffect, useState } from 'preact/hooks';

interface Heard { subscribe(listener: () => void): () => void }

export function useRowWindows<W extends Heard>(make: () => W): W {
  const [windows] = useState(make);
  const [, setTick] = useState(0);
  useLayoutEffect(() => {
    let frame = 0;
    const stop = windows.subscribe(() => {
      if (frame === 0) frame = requestAnimationFrame(() => { frame = 0; setTick((t) => t + 1); });
    });
    return () => { stop(); cancelAnimationFrame(frame); };
  }, [windows]);
  return windows;
}
