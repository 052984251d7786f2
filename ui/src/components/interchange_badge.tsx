// The design view's interchange line: after each rebuild of a system under 5,000 keys it audits
// the project (after a pause, so a burst of edits makes one audit; the newest answer wins) and
// says whether any key turns a lock it was not meant to and whether any key can be filed down into
// a key above it (how many, and the worst), with a way to the Audit view when either is so.
import type { ComponentChildren } from 'preact';
import { useEffect } from 'preact/hooks';
import { useStore } from './use_store';
import { heldDesignStore } from '../state/held_design';
import { projectStore, current } from '../state/project';
import { auditStore, basisOf, requestAudit, sameBasis } from '../state/audit';
import { FILED_DOWN, listed, plural } from '../state/audit_words';
import './interchange_badge.css';

/** Systems this large are audited only in the Audit view, on request. */
export const BADGE_MAX_KEYS = 5000;
const PAUSE_MS = 400;

/** `onSeeAudit` opens the Audit view (offered when the line finds a fault). */
export function InterchangeBadge({ onSeeAudit }: { onSeeAudit: () => void }) {
  const { summary, building } = useStore(heldDesignStore);
  const { project } = useStore(projectStore);
  const st = useStore(auditStore);
  const small = !!summary && summary.keys < BADGE_MAX_KEYS;

  // While a build runs, the design shown is an earlier system's (the project opened before, say),
  // so its size says nothing about the project that would be audited: wait for the build.
  useEffect(() => {
    if (!small || building) return undefined;
    const timer = setTimeout(() => { const p = current(); if (p && !heldDesignStore.get().building) void requestAudit(p); }, PAUSE_MS);
    return () => clearTimeout(timer);
  }, [summary, small, building]);

  if (!small || !project) return null;
  const fresh = sameBasis(st.of, basisOf(project));
  if (!fresh) return <p id="interchange" class="interchange muted small" aria-live="polite">Interchange: checking…</p>;
  if (st.error) return <p id="interchange" class="interchange bad-text small">Interchange: not checked. {st.error}</p>;
  const result = st.result;
  if (!result || !summary) return null;
  const keys = result.faulty_keys.count;
  const { count: cutDown, worst } = result.cut_down;
  const sound = result.interchange === 0 && cutDown === 0;
  return (
    <div id="interchange" class={`interchange ${sound ? 'sound' : 'unsound'}`}
      data-interchange={String(result.interchange)} data-cut-down={String(cutDown)}>
      <Line ok={result.interchange === 0} sound={sound}>
        Interchange: {result.interchange === 0 ? 'none' : <>
          {plural(keys, 'key')} {keys === 1 ? 'turns' : 'turn'} locks {keys === 1 ? 'it was' : 'they were'} not meant
          to ({result.interchange.toLocaleString('en-US')} in all)</>}
      </Line>
      <Line ok={cutDown === 0} sound={sound}>
        Cut-down risks: {worst === null ? 'none' : <>
          {plural(cutDown, 'key')} {FILED_DOWN}; the worst: {worst.key} can become {listed(worst.to, worst.to_count, 1)}</>}
      </Line>
      {!sound && (
        <button type="button" class="plain link" id="interchange-audit" onClick={onSeeAudit}>See the audit</button>
      )}
    </div>
  );
}

/** One finding of the line: a fault in red with "!", "none" in plain ink unless the whole line is
 *  sound (green, with ✓): a system with any fault is never drawn as sound. */
function Line({ ok, sound, children }: { ok: boolean; sound: boolean; children: ComponentChildren }) {
  const mark = sound ? '✓' : ok ? '' : '!';
  return (
    <p class={sound ? 'ok-text' : ok ? '' : 'bad-text'}>
      {mark && <span class="mark" aria-hidden="true">{mark} </span>}{children}
    </p>
  );
}
