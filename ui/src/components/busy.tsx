// The busy indicator: shown once a call has been pending for about 150 ms, saying what is being
// done. While a blocking call runs, a veil keeps the user from starting conflicting edits.
import { useEffect, useState } from 'preact/hooks';
import { onPending, pendingCalls, type Pending } from '../api/api';
import { mark } from '../state/marks';

const SHOW_AFTER_MS = 150;

export function Busy() {
  const [shown, setShown] = useState<Pending[]>([]);
  useEffect(() => {
    let timer: number | undefined;
    const update = () => {
      window.clearTimeout(timer);
      const now = performance.now();
      const calls = pendingCalls();
      setShown(calls.filter((c) => now - c.since >= SHOW_AFTER_MS));
      const next = calls.find((c) => now - c.since < SHOW_AFTER_MS);
      if (next) timer = window.setTimeout(update, SHOW_AFTER_MS - (now - next.since) + 5);
    };
    const stop = onPending(update);
    return () => { stop(); window.clearTimeout(timer); };
  }, []);
  const blocking = pendingCalls().some((c) => c.blocking);
  mark('busy', shown.length ? 'yes' : 'no');
  return (
    <>
      {blocking && <div class="veil" aria-hidden="true" />}
      <div class={shown.length ? 'busy shown' : 'busy'} role="status" aria-live="polite">
        {shown.length > 0 && <><span class="spinner" aria-hidden="true" />{shown[0].what}…</>}
      </div>
    </>
  );
}
