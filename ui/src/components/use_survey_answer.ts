// The back end's answer about the open project's record, asked again whenever the record changes
// (a short pause first, so typing is not one call per key); the newest answer wins.
import { useEffect, useRef, useState } from 'preact/hooks';
import { isCancelled, isError, type Answer, type Project } from '../api/api';

const PAUSE_MS = 120;

export interface Asked<T> { value: T | null; error: string | null; busy: boolean }

/** `ask(project)` for the project as it stands whenever `basis` changes (null asks nothing). */
export function useSurveyAnswer<T>(project: Project | null, basis: unknown, ask: (p: Project) => Promise<Answer<T>>): Asked<T> {
  const [state, setState] = useState<Asked<T>>({ value: null, error: null, busy: !!project && basis != null });
  const seq = useRef(0);
  useEffect(() => {
    const mine = ++seq.current;
    if (!project || basis == null) { setState({ value: null, error: null, busy: false }); return undefined; }
    setState((s) => ({ ...s, busy: true }));
    const timer = setTimeout(() => {
      void ask(project).then((answer) => {
        if (mine !== seq.current) return;
        if (isError(answer)) setState({ value: null, error: answer.error, busy: false });
        else if (!isCancelled(answer)) setState({ value: answer, error: null, busy: false });
      });
    }, PAUSE_MS);
    return () => clearTimeout(timer);
  }, [basis]);
  return state;
}
