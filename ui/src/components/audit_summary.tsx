// An audit's summary, in the Audit view and in the expansion wizard of a recorded system: four
// findings, each "none" in plain words or what is wrong and where. The back end lists the first few
// of each finding and counts them all.
import type { ComponentChildren } from 'preact';
import type { HeldAudit, Project } from '../api/api';
import { FILED_DOWN, listed, plural } from '../state/audit_words';

const SHOWN = 20; // findings listed by name (as many as the back end lists); the rest are counted

/** One finding; `notice` marks one that every master-key system has to some degree (not a fault). */
function Finding(props: { id: string; title: string; ok: boolean; notice?: boolean; children: ComponentChildren }) {
  const tone = props.ok ? 'ok' : props.notice ? 'notice' : 'bad';
  return (
    <div id={props.id} class={`finding ${tone}`} data-ok={props.ok ? 'yes' : 'no'}>
      <dt><span class="mark" aria-hidden="true">{props.ok ? '✓' : '!'}</span>{props.title}</dt>
      <dd>{props.children}</dd>
    </div>
  );
}

function More({ total, what }: { total: number; what: string }) {
  return total > SHOWN ? <li class="muted">and {plural(total - SHOWN, what)} more (see the locks table)</li> : null;
}

function Interchange({ result }: { result: HeldAudit }) {
  if (result.interchange === 0) {
    return <Finding id="audit-interchange" title="Interchange" ok>None: every key turns only the locks it was pinned for.</Finding>;
  }
  const keys = result.faulty_keys;
  return (
    <Finding id="audit-interchange" title="Interchange" ok={false}>
      <p><strong class="count">{result.interchange.toLocaleString('en-US')}</strong> times a key turns a lock it was not
        meant to: {plural(keys.count, 'key')} of this system turn locks that were not pinned for them.</p>
      <ul class="pairs">
        {keys.first.slice(0, SHOWN).map((k) => (
          <li key={k.key}><strong>{k.key}</strong> turns {listed(k.locks, k.locks_count)}</li>
        ))}
        <More total={keys.count} what="key" />
      </ul>
    </Finding>
  );
}

function Incidental({ result, doors }: { result: HeldAudit; doors: Map<string, string> }) {
  const { count, top } = result.incidental_masters;
  if (count === 0 || top.length === 0) {
    return <Finding id="audit-incidental" title="Incidental masters" ok>None: no bitting outside the system turns two or more locks.</Finding>;
  }
  const worst = top[0];
  const named = worst.labels.map((l) => (doors.has(l) ? `${l} (${doors.get(l)})` : l));
  return (
    <Finding id="audit-incidental" title="Incidental masters" ok={false} notice>
      <p><strong class="count">{count.toLocaleString('en-US')}</strong> {count === 1 ? 'bitting that is' : 'bittings that are'} no
        key of this system {count === 1 ? 'turns' : 'turn'} two or more locks. The worst, <strong class="mono" id="audit-worst">{worst.bitting}</strong>,
        turns {plural(worst.locks, 'lock')}: {listed(named, worst.locks)}.</p>
      <details>
        <summary>The {top.length === 1 ? 'worst' : `${top.length} worst`}</summary>
        <table class="grid compact" aria-label="The worst incidental masters">
          <thead><tr><th scope="col">Bitting</th><th scope="col" class="align-right">Locks</th><th scope="col">Turns</th></tr></thead>
          <tbody>
            {top.map((m) => (
              <tr key={m.bitting}><td class="mono">{m.bitting}</td><td class="align-right">{m.locks}</td><td>{listed(m.labels, m.locks)}</td></tr>
            ))}
          </tbody>
        </table>
      </details>
    </Finding>
  );
}

function CutDown({ result }: { result: HeldAudit }) {
  const { count, first } = result.cut_down;
  if (count === 0) {
    return <Finding id="audit-cutdown" title="Cut-down risks" ok>None: no key can be filed down into a key above it.</Finding>;
  }
  return (
    <Finding id="audit-cutdown" title="Cut-down risks" ok={false}>
      <p><strong class="count">{plural(count, 'key')}</strong> {FILED_DOWN}: no cut
        of {count === 1 ? 'it' : 'theirs'} is deeper than that key's.</p>
      <ul class="pairs">
        {first.slice(0, SHOWN).map((c) => <li key={c.key}><strong>{c.key}</strong> can become {listed(c.to, c.to_count, 8)}</li>)}
        <More total={count} what="key" />
      </ul>
    </Finding>
  );
}

function Existing({ result, project }: { result: HeldAudit; project: Project }) {
  const recorded = Array.isArray(project.existing) ? project.existing.length : 0;
  const opening = result.existing.filter((e) => e.opens_count > 0);
  if (opening.length === 0) {
    const why = recorded === 0
      ? 'None: the project records no existing keys.'
      : `None: no existing key recorded in the project (${recorded}) turns a lock of this system.`;
    return <Finding id="audit-existing" title="Existing keys" ok>{why}</Finding>;
  }
  return (
    <Finding id="audit-existing" title="Existing keys" ok={false}>
      <p><strong class="count">{plural(opening.length, 'existing key')}</strong> recorded in the project {opening.length === 1 ? 'turns' : 'turn'} locks
        of this system.</p>
      <ul class="pairs">
        {opening.slice(0, SHOWN).map((e) => (
          <li key={e.index}><strong>{String(e.tag ?? '').trim() || `Existing key ${e.index + 1}`}</strong> <span class="mono">({String(e.bitting ?? '').trim()})</span> turns {plural(e.opens_count, 'lock')}: {listed(e.opens, e.opens_count)}</li>
        ))}
        <More total={opening.length} what="existing key" />
      </ul>
    </Finding>
  );
}

export function Summary({ result, project, doors }: { result: HeldAudit; project: Project; doors: Map<string, string> }) {
  return (
    <dl class="findings">
      <Interchange result={result} />
      <Incidental result={result} doors={doors} />
      <CutDown result={result} />
      <Existing result={result} project={project} />
    </dl>
  );
}
