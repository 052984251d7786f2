// A back end's table that does not change while the program runs, asked once and shared by every
// reader. A failed answer is not kept, so the next reader asks again.
import { isError, type Answer } from '../api/api';

export function askOnce<T>(ask: () => Promise<Answer<T>>): () => Promise<Answer<T>> {
  let asked: Promise<Answer<T>> | null = null;
  return () => {
    if (!asked) {
      const now = ask();
      asked = now;
      void now.then((answer) => { if (isError(answer) && asked === now) asked = null; });
    }
    return asked;
  };
}
