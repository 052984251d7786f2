// The one place where results and errors appear: the newest message, with its kind. Error texts
// keep the back end's "<kind>: <message>" after a plain sentence saying what failed.
import { Store } from './store';
import { describeError, type ErrorResult } from '../api/api';

export type MessageKind = 'info' | 'ok' | 'error';
export interface Message { id: number; kind: MessageKind; text: string }
export const messages = new Store<{ message: Message | null }>({ message: null });
let nextId = 1;

export function say(text: string, kind: MessageKind = 'info'): void {
  messages.set({ message: { id: nextId++, kind, text } });
}
export function sayError(doing: string, result: ErrorResult): void {
  say(describeError(doing, result), 'error');
}
export function clearMessage(): void { messages.set({ message: null }); }
