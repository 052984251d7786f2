// The design view's interchange line: after each rebuild of a system under 5,000 keys it audits
// the project (after a pause, so a burst of edits makes one audit; the newest answer wins) and
// says whether any key turns a lock it was not meant to, with a way to the Audit view.
import { useEffect } from 'preact/hooks';
import { useStore } from '../../components/use_store';
import { designStore } from '../../state/design';
import { projectStore, current } from '../../state/project';
import { showView } from '../../frame/commands';
import { auditStore, basisOf, requestAudit, sameBasis } from './audit_state';
import { faultyKeys, plural } from './words';
import './audit.css';

/** Systems this large are audited only in the Audit view, on request. */
export const BADGE_MAX_KEYS = 5000;
const PAUSE_MS = 400;

export function InterchangeBadge() {
  const { design, shown, building, error: designError } = useStore(designStore);
  const { project } = useStore(projectStore);
  const st = useStore(auditStore);
  const small = !!design && !designError && design.nodes.length < BADGE_MAX_KEYS;

  // While a build runs, the design shown is an earlier system's (the project opened before, say),
  // so its size says nothing about the project that would be audited: wait for the build.
  useEffect(() => {
    if (!small || building) return undefined;
    const timer = setTimeout(() => { const p = current(); if (p && !designStore.get().building) void requestAudit(p); }, PAUSE_MS);
    return () => clearTimeout(timer);
  }, [shown, small, building]);

  if (!small || !project) return null;
  const fresh = sameBasis(st.of, basisOf(project));
  const link = (
    <button type="button" class="plain link" id="interchange-audit" onClick={() => showView('audit')}>see the audit</button>
  );
  if (!fresh) return <p id="interchange" class="interchange muted small" aria-live="polite">Interchange: checking…</p>;
  if (st.error) return <p id="interchange" class="interchange bad-text small">Interchange: not checked. {st.error}</p>;
  const result = st.result;
  if (!result) return null;
  if (result.interchange === 0) {
    return <p id="interchange" class="interchange ok-text" data-interchange="0"><span aria-hidden="true">✓ </span>Interchange: none</p>;
  }
  const keys = faultyKeys(result.locks).length;
  return (
    <p id="interchange" class="interchange bad-text" data-interchange={String(result.interchange)}>
      Interchange: {plural(keys, 'key')} {keys === 1 ? 'turns' : 'turn'} locks {keys === 1 ? 'it was' : 'they were'} not
      meant to ({result.interchange.toLocaleString('en-US')} in all) — {link}
    </p>
  );
}
