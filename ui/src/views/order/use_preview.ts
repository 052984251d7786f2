// The order as the back end's order-line builder makes it for the open project: asked again a
// short pause after each change; only the answer to the newest request is kept.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { isCancelled, isError, type OrderPreview, type Project } from '../../api/api';
import { orderPreviewOf } from '../../state/order_preview';
import { NewestWins } from '../../state/newest';
import { mark } from '../../state/marks';

export interface PreviewState {
  preview: OrderPreview | null;
  /** The document the preview (or the error) belongs to. */
  of: Project | null;
  error: string | null;
}

const PAUSE_MS = 250;

export function usePreview(project: Project | null): PreviewState {
  const [state, setState] = useState<PreviewState>({ preview: null, of: null, error: null });
  const previews = useMemo(() => new NewestWins(orderPreviewOf), []);
  useEffect(() => {
    previews.drop(); // the answer for the document before this one is no longer wanted
    if (!project) { setState({ preview: null, of: null, error: null }); return; }
    const timer = window.setTimeout(async () => {
      const asked = await previews.ask(project);
      if (!asked) return;
      const result = asked.answer;
      if (isError(result)) setState((s) => ({ preview: s.preview, of: project, error: result.error }));
      else if (!isCancelled(result)) {
        setState({ preview: result, of: project, error: null });
        mark('orderPreview', previews.count);
      }
    }, PAUSE_MS);
    return () => window.clearTimeout(timer);
  }, [project]);
  return state;
}
