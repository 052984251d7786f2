// The back end's order lines for a project document, asked once per document: the Order view and
// the export dialog's MACS check share the answer (on a 100,000-key system each answer is a large
// parse). Documents are never changed in place, so the document itself is the key; the answer is
// asked again when the settings (the preparer in the header) or the keyway table have changed.
import { api, type Answer, type OrderPreview, type Project } from '../api/api';
import { appStore } from './app';

interface Asked { settings: unknown; keyways: unknown; answer: Promise<Answer<OrderPreview>> }

const asked = new WeakMap<Project, Asked>();

export function orderPreviewOf(project: Project): Promise<Answer<OrderPreview>> {
  const { settings, keyways } = appStore.get();
  const known = asked.get(project);
  if (known && known.settings === settings && known.keyways === keyways) return known.answer;
  const answer = api.orderPreview(project);
  asked.set(project, { settings, keyways, answer });
  return answer;
}
