// The back end's table of print-outs, asked once: it does not change while the program runs. A
// failed answer is not kept, so the next export dialog asks again.
import { api } from '../api/api';
import { askOnce } from './ask_once';

export const exportKinds = askOnce(api.exportKinds);
