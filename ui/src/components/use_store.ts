// Connects a Store to a Preact component: the component renders again whenever the store changes.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { Store } from '../state/store';

export function useStore<T>(store: Store<T>): T {
  const value = store.get();
  const [, setTick] = useState(0);
  const rendered = useRef(value);
  rendered.current = value;
  useLayoutEffect(() => {
    const unsubscribe = store.subscribe(() => setTick((t) => t + 1));
    // Effects run after the render: a change made in between (an answer that came back while a
    // view was mounting) would otherwise never reach this component.
    if (store.get() !== rendered.current) setTick((t) => t + 1);
    return unsubscribe;
  }, [store]);
  return value;
}
