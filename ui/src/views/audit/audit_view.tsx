// The Audit view: the summary first, then every lock (read in windows of the audit the back end
// keeps, sorted there), then the lost-key lookup. The audit of a large system takes a while, so it
// runs when the view is shown (after a short pause, and only when the shown answer is not for the
// project as it stands) or on request; editing elsewhere never starts one.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useStore } from '../../components/use_store';
import { projectStore, current } from '../../state/project';
import { heldDesignStore } from '../../state/held_design';
import { appStore } from '../../state/app';
import type { Project } from '../../api/api';
import { auditStore, auditWindows, basisOf, otherProject, requestAudit, sameBasis } from '../../state/audit';
import { LocksTable } from './locks_table';
import { Summary } from '../../components/audit_summary';
import { LostKey } from './lost_key';
import { doorsOf, lockKeysWithDoors } from '../../state/lock_doors';
import { surveyOf } from '../../state/survey';
import { SurveyAudit } from './survey_audit';
import './audit.css';

/** How long the view waits after it is shown before it audits (a quick pass through it costs nothing). */
const SHOW_PAUSE_MS = 250;

/** The error object in plain words, its kind kept. */
function AuditError({ error }: { error: string }) {
  const tooLarge = error.startsWith('LimitError:');
  return (
    <p id="audit-error" class="bad-text" role="alert">
      {tooLarge ? 'This system is too large to audit. ' : 'The audit could not be made. '}{error}
      {tooLarge && ' Fewer options per chamber, or fewer masters, make it small enough.'}
    </p>
  );
}

/** Lock label -> the door its key's label names, for the locks of the held design whose keys the
 *  labels give a door (read again with every new design or change of the labels it holds); null
 *  until they have been read for the design shown. An audit of the design before (the design
 *  changed since) keeps the doors read for that design while the new design's are read: its
 *  summary stays in sight, marked out of date, instead of waiting for doors it does not name. */
function useLockDoors(project: Project | null, audited: string | null): Map<string, string> | null {
  const { summary, revision } = useStore(heldDesignStore);
  const [got, setGot] = useState<{ handle: string; keys: Map<string, string> } | null>(null);
  useEffect(() => {
    const open = projectStore.get().project;
    if (!summary || !open) return undefined;
    let live = true;
    void lockKeysWithDoors(summary, open).then((keys) => { if (live && keys) setGot({ handle: summary.handle, keys }); });
    return () => { live = false; };
  }, [summary, revision]);
  // Without a design there are no doors to read: the audit's answer is shown as it is.
  const keys = !summary ? NO_KEYS : got && (got.handle === summary.handle || got.handle === audited) ? got.keys : null;
  return useMemo(() => (keys ? doorsOf(keys, project) : null), [keys, project?.labels]);
}
const NO_KEYS = new Map<string, string>();

type Audited = 'generated' | 'survey';

/** A project holding a recorded system audits either that or the system generated here. */
function AuditedSwitch({ value, onChange }: { value: Audited; onChange: (v: Audited) => void }) {
  const option = (v: Audited, text: string) => (
    <label class="check"><input type="radio" name="audit-of" id={`audit-of-${v}`} checked={value === v} onChange={() => onChange(v)} />{text}</label>
  );
  return (
    <fieldset class="card audit-of">
      <legend>Audit</legend>
      {option('survey', 'Recorded system (survey)')}
      {option('generated', 'Generated system')}
    </fieldset>
  );
}

export function AuditView() {
  const { project } = useStore(projectStore);
  const [audited, setAudited] = useState<Audited>('survey');
  if (project && surveyOf(project)) {
    return (
      <div class="audit">
        <AuditedSwitch value={audited} onChange={setAudited} />
        {audited === 'survey' ? <SurveyAudit project={project} /> : <GeneratedAudit />}
      </div>
    );
  }
  return <div class="audit"><GeneratedAudit /></div>;
}

function GeneratedAudit() {
  const { project } = useStore(projectStore);
  const st = useStore(auditStore);
  const { summary } = useStore(heldDesignStore);
  useStore(appStore);

  const asked = useRef(false);
  useEffect(() => {
    // The design as the view was opened on: an edit or undo made in the pause is not audited
    // unasked, and the view then says that the design changed since its audit.
    const shown = current();
    // Once the user has asked for an audit here, theirs is the one wanted: the view's own would
    // replace it with the design as opened.
    const timer = setTimeout(() => {
      if (!asked.current && shown && current()?.file === shown.file) void requestAudit(shown);
    }, SHOW_PAUSE_MS);
    return () => clearTimeout(timer);
  }, []);

  const foreign = project ? otherProject(st.of, project) : true;
  const result = foreign ? null : st.result;
  const named = useLockDoors(project, result ? result.handle : null);
  if (!project) return null;
  const error = foreign ? null : st.error;
  // The audit's answer waits for the doors its locks are named with (read in a moment).
  const doors = named ?? NO_KEYS;
  const shown = named ? result : null;
  const stale = (result || error) && !sameBasis(st.of, basisOf(project));
  const running = !!st.asking;
  const runAgain = () => { asked.current = true; void requestAudit(project, true); };

  return (
    <>
      <section class="card audit-summary" aria-labelledby="audit-summary-title" aria-busy={running}>
        <div class="card-head">
          <h2 id="audit-summary-title">Summary</h2>
          <span class="spacer" />
          {(result || error) && !running && <span class="muted small" id="audit-when">Audit of the design as it stood at {st.at}</span>}
          {running && <span class="muted small" aria-live="polite">auditing…</span>}
          <button type="button" id="audit-run" onClick={runAgain} disabled={running}>
            {result || error ? 'Run the audit again' : 'Run the audit'}
          </button>
        </div>
        {stale && (
          <p id="audit-stale" class="stale" role="status">
            The design changed since this audit — run again.
            <button type="button" class="plain link" onClick={runAgain}>Run again</button>
          </p>
        )}
        {error && <AuditError error={error} />}
        {shown && <Summary result={shown} project={project} doors={doors} />}
        {result && !shown && <p class="muted" id="audit-doors-wait" aria-live="polite">Reading the doors of the labelled keys…</p>}
        {!result && !error && <p class="muted">{running ? 'Working out which bittings turn which locks…' : 'The audit runs in a moment.'}</p>}
      </section>
      {/* An audit of a design the back end has let go (the system changed since) keeps its summary;
          its locks can no longer be read. */}
      {shown && <LocksTable result={shown} source={auditWindows} label="Locks of the system" doors={doors}
        gone={!!stale && summary?.handle !== shown.handle} />}
      <LostKey project={project} summary={summary} doors={doors} />
    </>
  );
}
