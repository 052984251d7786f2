// The order as the back end's order-line builder makes it for the open project, from its held
// design: asked again a short pause after each change, and at once when the back end no longer
// keeps the order whose lines are shown; only the answer to the newest request is kept.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { isCancelled, isError, type HeldOrder, type Project } from '../../api/api';
import { heldOrderOf } from '../../state/held_order';
import { NewestWins } from '../../state/newest';
import { mark } from '../../state/marks';

export interface PreviewState {
  order: HeldOrder | null;
  /** The document the order (or the error) belongs to. */
  of: Project | null;
  error: string | null;
  /** Asks for the order again: the back end no longer keeps the one shown. */
  again: () => void;
}

const PAUSE_MS = 250;

export function usePreview(project: Project | null): PreviewState {
  const [state, setState] = useState<Omit<PreviewState, 'again'>>({ order: null, of: null, error: null });
  const [gone, setGone] = useState(0);
  const anew = useRef(false);
  const again = useCallback(() => { anew.current = true; setGone((n) => n + 1); }, []);
  const orders = useMemo(() => new NewestWins(([p, anew]: [Project, boolean]) => heldOrderOf(p, anew)), []);
  useEffect(() => {
    orders.drop(); // the answer for the document before this one is no longer wanted
    if (!project) { setState({ order: null, of: null, error: null }); return; }
    const fresh = anew.current;
    anew.current = false;
    const timer = window.setTimeout(async () => {
      const asked = await orders.ask([project, fresh]);
      if (!asked) return;
      const result = asked.answer;
      if (isError(result)) setState((s) => ({ order: s.order, of: project, error: result.error }));
      else if (!isCancelled(result)) {
        setState({ order: result, of: project, error: null });
        mark('orderPreview', orders.count);
      }
    }, fresh ? 0 : PAUSE_MS);
    return () => window.clearTimeout(timer);
  }, [project, gone]);
  return { ...state, again };
}
