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
