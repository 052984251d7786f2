// The back end's table of print-outs, asked once: it does not change while the program runs. A
// failed answer is not kept, so the next export dialog asks again.
import { api, isError, type Answer, type ExportKind } from '../api/api';

let asked: Promise<Answer<ExportKind[]>> | null = null;

export function exportKinds(): Promise<Answer<ExportKind[]>> {
  if (!asked) {
    asked = api.exportKinds();
    void asked.then((answer) => { if (isError(answer)) asked = null; });
  }
  return asked;
}
