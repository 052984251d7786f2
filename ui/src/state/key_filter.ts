// The filter text shared by the Schedule, Pinning and Lock chart views: narrowing the schedule to
// one apartment narrows the pinning and the lock chart to the same keys.
import { Store } from './store';

export const keyFilter = new Store<{ text: string }>({ text: '' });

export function setKeyFilter(text: string): void { keyFilter.set({ text }); }

/** The filter's words, lower case; a row matches when it holds every word. */
export function filterWords(text: string): string[] {
  return text.toLowerCase().split(/\s+/).filter(Boolean);
}
