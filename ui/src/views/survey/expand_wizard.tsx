// "Add keys…": change keys under a master of the record, or a new master with keys under it, that
// open nothing they should not. The back end proposes them; the wizard shows them, the pinning of
// their new locks and the audit of the record with them, or why none can be added and how many fit.
// "Accept" records them (and adds them to the locks they must also turn), and puts them on the key
// cutting order when asked, as one edit.
import { useState } from 'preact/hooks';
import {
  api, isCancelled, isError, type Answer, type ExpandAsk, type HeldAudit, type HeldSurveyLock, type Project, type SurveyExpansion,
} from '../../api/api';
import { showDialog } from '../../components/dialogs';
import { edit } from '../../state/project';
import { say } from '../../state/messages';
import { mastersOf, stacksText, surveyOf, withExpansion, withExpansionOrdered } from '../../state/survey';
import { documentName } from '../../state/held_design';
import { whole } from '../../state/system';
import { Summary } from '../../components/audit_summary';

export function openExpansion(project: Project): void {
  void showDialog<void>({
    title: 'Add keys', cancel: undefined, choices: [], wide: true,
    body: (close) => <Wizard project={project} close={close} />,
  });
}

/** The proposal with what the record would be with it: its new locks read and the audit after
 *  (each, or the error text of reading it). */
interface Proposal { ask: ExpandAsk; answer: SurveyExpansion; locks: HeldSurveyLock[] | string | null; audit: HeldAudit | string | null }

/** The most new locks whose pin stacks are read for the proposal (one window). */
const LOCKS_READ = 1000;

/** An answer's value, or its error text (null when cancelled). */
function read<T>(x: Answer<T>): T | string | null {
  return isError(x) ? x.error : isCancelled(x) ? null : x;
}

/** The record with the proposal taken, held in the back end beside the open one (under the
 *  document's name marked as a proposal): its new locks, the last ones of the record, and its audit. */
async function withProposal(project: Project, withIt: Project, added: number): Promise<Pick<Proposal, 'locks' | 'audit'>> {
  const held = read(await api.surveyHeld(`${documentName(project)} (proposal)`, withIt));
  if (held === null || typeof held === 'string') return { locks: held, audit: held };
  const count = Math.min(added, LOCKS_READ);
  const [locks, audit] = await Promise.all([
    api.surveyHeldLocks(held.handle, { first: held.locks - added, count }),
    api.surveyHeldAudit(held.handle, withIt),
  ]);
  const rows = read(locks);
  return { locks: rows !== null && typeof rows === 'object' ? rows.rows : rows, audit: read(audit) };
}

/** The most locks offered as a checklist; a longer list takes labels typed. */
const CHECKLIST_MOST = 300;

function Wizard({ project, close }: { project: Project; close: () => void }) {
  const survey = surveyOf(project)!;
  const masters = mastersOf(survey);
  const [newMaster, setNewMaster] = useState(false);
  const [under, setUnder] = useState(masters[0] ?? '');
  const [tag, setTag] = useState('');
  const [count, setCount] = useState('4');
  const [also, setAlso] = useState<string[]>([]);
  const [alsoText, setAlsoText] = useState('');
  const [asking, setAsking] = useState(false);
  const [failed, setFailed] = useState('');
  const [proposal, setProposal] = useState<Proposal | null>(null);
  const [toOrder, setToOrder] = useState(true);
  const checklist = survey.locks.length <= CHECKLIST_MOST;
  const alsoLocks = checklist ? also : alsoText.split(';').map((t) => t.trim()).filter(Boolean);

  const propose = async () => {
    const ask: ExpandAsk = { under, count: whole(count, 0) };
    if (newMaster) { ask.master = true; ask.tag = tag.trim(); }
    if (alsoLocks.length) ask.also = alsoLocks;
    setAsking(true);
    setProposal(null);
    const answer = await api.surveyExpand(project, ask);
    if (isCancelled(answer)) { setAsking(false); return; }
    if (isError(answer)) { setAsking(false); setFailed(answer.error); return; }
    setFailed('');
    let after: Proposal = { ask, answer, locks: null, audit: null };
    if (!answer.refused && answer.keys) {
      after = { ...after, ...await withProposal(project, withExpansion(project, answer, alsoLocks), answer.locks?.length ?? 0) };
    }
    setAsking(false);
    setProposal(after);
  };

  const accept = () => {
    const p = proposal!;
    const n = p.answer.keys!.length;
    const why = edit(`Add ${n} key${n === 1 ? '' : 's'} under ${p.answer.master?.tag ?? p.answer.under}`,
      (doc) => {
        const added = withExpansion(doc, p.answer, p.ask.also ?? []);
        return toOrder ? withExpansionOrdered(added, p.answer) : added;
      });
    if (why === 'locked') { say('This project is locked: unlock it to change it.', 'error'); return; }
    say(`Added ${n} key${n === 1 ? '' : 's'}: ${p.answer.keys!.map((k) => k.tag).join(', ')}.`, 'ok');
    close();
  };

  return (
    <div class="survey-expand">
      <fieldset class="expand-mode">
        <legend>Add</legend>
        <label class="check"><input type="radio" name="expand-mode" id="expand-under" checked={!newMaster} onChange={() => setNewMaster(false)} />
          Change keys under a master</label>
        <label class="check"><input type="radio" name="expand-mode" id="expand-master" checked={newMaster} onChange={() => setNewMaster(true)} />
          A new master with change keys under it</label>
      </fieldset>
      <div class="fields">
        <label class="field"><span>{newMaster ? 'New master under' : 'Under'}</span>
          <select id="expand-parent" value={under} onChange={(e) => setUnder((e.currentTarget as HTMLSelectElement).value)}>
            {masters.map((m) => <option key={m} value={m}>{m}</option>)}
          </select>
        </label>
        {newMaster && (
          <label class="field"><span>Stamp of the new master</span>
            <input type="text" id="expand-tag" value={tag} onInput={(e) => setTag((e.currentTarget as HTMLInputElement).value)} />
          </label>
        )}
        <label class="field"><span>How many change keys</span>
          <input type="number" id="expand-count" min={1} max={10000} value={count} onInput={(e) => setCount((e.currentTarget as HTMLInputElement).value)} />
        </label>
      </div>
      {checklist ? (
        <fieldset class="expand-also">
          <legend>The new keys must also turn</legend>
          {survey.locks.map((l) => (
            <label class="check" key={l.label}>
              <input type="checkbox" checked={also.includes(l.label)}
                onChange={(e) => setAlso((e.currentTarget as HTMLInputElement).checked ? [...also, l.label] : also.filter((x) => x !== l.label))} />
              {l.label}
            </label>
          ))}
        </fieldset>
      ) : (
        <label class="field wide"><span>The new keys must also turn (lock labels separated by ";")</span>
          <input type="text" id="expand-also" value={alsoText} onInput={(e) => setAlsoText((e.currentTarget as HTMLInputElement).value)} />
        </label>
      )}
      <div class="import-file">
        <button type="button" id="expand-propose" onClick={() => { void propose(); }} disabled={asking || !under}>Propose keys</button>
        {asking && <span class="muted" aria-live="polite">Looking for keys that fit…</span>}
      </div>
      {failed && <p id="expand-error" class="bad-text" role="alert">No keys could be proposed. {failed}</p>}
      {proposal && <ProposalShown p={proposal} project={project} />}
      <label class="check">
        <input type="checkbox" id="expand-order" checked={toOrder} onChange={(e) => setToOrder((e.currentTarget as HTMLInputElement).checked)} />
        Put the keys added on the key cutting order
      </label>
      <div class="dialog-actions">
        <button type="button" onClick={close}>Cancel</button>
        <button type="button" id="expand-accept" class="primary" disabled={!proposal || !!proposal.answer.refused || !proposal.answer.keys} onClick={accept}>
          Accept
        </button>
      </div>
    </div>
  );
}

function ProposalShown({ p, project }: { p: Proposal; project: Project }) {
  const a = p.answer;
  const room = a.room === null ? '' : ` Room for ${a.room.toLocaleString('en-US')} key${a.room === 1 ? '' : 's'} there.`;
  if (a.refused || !a.keys) {
    return <p id="expand-refused" class="bad-text" role="alert">No keys added: {a.refused}.{room}</p>;
  }
  const lockOf = new Map((Array.isArray(p.locks) ? p.locks : []).map((l) => [l.keys[0], l]));
  return (
    <section class="expand-proposal" aria-label="Proposed keys">
      <p id="expand-room">{a.keys.length} key{a.keys.length === 1 ? '' : 's'} proposed, varying chamber{a.chambers.length === 1 ? '' : 's'} {a.chambers.join(', ')}.{room}</p>
      <table class="grid compact" id="expand-keys">
        <thead><tr><th scope="col">Key</th><th scope="col">Bitting</th><th scope="col">Under</th><th scope="col">Pin stacks of its lock</th></tr></thead>
        <tbody>
          {a.master && <tr><td>{a.master.tag} (new master)</td><td class="mono">{a.master.bitting}</td><td>{a.master.under}</td><td /></tr>}
          {a.keys.map((k) => {
            const lock = lockOf.get(k.tag);
            return (
              <tr key={k.tag}><td>{k.tag}</td><td class="mono">{k.bitting}</td><td>{k.under}</td>
                <td class="mono">{stacksText(lock?.pinned, ' · ')}</td></tr>
            );
          })}
        </tbody>
      </table>
      {typeof p.locks === 'string' && <p class="bad-text" role="alert">The record with these keys cannot be read. {p.locks}</p>}
      <h3>Audit with these keys</h3>
      {typeof p.audit === 'string' && <p class="bad-text" role="alert">The audit could not be made. {p.audit}</p>}
      {p.audit && typeof p.audit === 'object' && <Summary result={p.audit} project={project} doors={new Map()} />}
    </section>
  );
}
