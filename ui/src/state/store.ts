// A small observable value: views read it, actions replace it, listeners hear every change.
// No DOM here; components/use_store.ts connects a store to Preact.
export class Store<T> {
  private value: T;
  private readonly listeners = new Set<() => void>();

  constructor(initial: T) { this.value = initial; }

  get(): T { return this.value; }

  /** Replaces the value with a changed copy; listeners run only when something changed. */
  set(patch: Partial<T>): void {
    let same = true;
    for (const k of Object.keys(patch) as Array<keyof T>) {
      if (this.value[k] !== patch[k]) { same = false; break; }
    }
    if (same) return;
    this.value = { ...this.value, ...patch };
    this.listeners.forEach((l) => l());
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => { this.listeners.delete(listener); };
  }
}

/** The first value `read` gives of `store`'s state, now or after a change; `read` gives undefined
 *  while the state is not settled (an answer is under way). */
export function whenSettled<S, T>(store: Store<S>, read: (state: S) => T | undefined): Promise<T> {
  return new Promise((resolve) => {
    const settled = (): boolean => {
      const value = read(store.get());
      if (value === undefined) return false;
      resolve(value);
      return true;
    };
    if (settled()) return;
    const stop = store.subscribe(() => { if (settled()) stop(); });
  });
}
