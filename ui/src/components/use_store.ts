// Connects a Store to a Preact component: the component renders again whenever the store changes.
import { useEffect, useState } from 'preact/hooks';
import type { Store } from '../state/store';

export function useStore<T>(store: Store<T>): T {
  const [, setTick] = useState(0);
  useEffect(() => store.subscribe(() => setTick((t) => t + 1)), [store]);
  return store.get();
}
