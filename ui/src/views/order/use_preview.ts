// The order as the back end's order-line builder makes it for the open project: asked again a
// short pause after each change; only the answer to the newest request is kept.
import { useEffect, useRef, useState } from 'preact/hooks';
import { isCancelled, isError, type OrderPreview, type Project } from '../../api/api';
import { orderPreviewOf } from '../../state/order_preview';

export interface PreviewState {
  preview: OrderPreview | null;
  /** The document the preview (or the error) belongs to. */
  of: Project | null;
  error: string | null;
}

const PAUSE_MS = 250;

export function usePreview(project: Project | null): PreviewState {
  const [state, setState] = useState<PreviewState>({ preview: null, of: null, error: null });
  const ticket = useRef(0);
  useEffect(() => {
    const mine = ++ticket.current;
    if (!project) { setState({ preview: null, of: null, error: null }); return; }
    const timer = window.setTimeout(async () => {
      const result = await orderPreviewOf(project);
      if (mine !== ticket.current) return;
      if (isError(result)) setState((s) => ({ preview: s.preview, of: project, error: result.error }));
      else if (!isCancelled(result)) {
        setState({ preview: result, of: project, error: null });
        document.documentElement.dataset.orderPreview = String(mine);
      }
    }, PAUSE_MS);
    return () => window.clearTimeout(timer);
  }, [project]);
  return state;
}
