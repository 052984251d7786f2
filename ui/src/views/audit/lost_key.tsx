// "Lost key": a key of the schedule or a typed bitting -> every lock it turns, its own and others,
// as the list of locks to rekey, read in windows of the answer the back end keeps. The list prints
// alone (audit.css's print rules) and copies as tab-separated text: up to LIST_MOST locks, then how
// many more there are.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useStore } from '../../components/use_store';
import { BodyLayer } from '../../components/body_layer';
import { VirtualTable } from '../../components/virtual_table';
import { say } from '../../state/messages';
import { mark } from '../../state/marks';
import { projectName } from '../../actions/project';
import type { DesignSummary, HeldOpens, KeyRow, OpensLock, Project } from '../../api/api';
import { useRowWindows } from '../../components/use_rows';
import { keyWindows, showHeld } from '../../state/design_windows';
import { findKey, keyAt } from '../../state/find_key';
import { keyIndex } from '../../state/key_ids';
import { LIST_MOST, basisOf, findLocks, lostList, lostStore, lostWindows, sameBasis } from '../../state/audit';
import { kindWord, lostKeyText, lostKeyTitle, notListed, plural } from '../../state/audit_words';
import type { RowWindows } from '../../state/row_windows';

/** Above this many keys the picker is a text field (a key id or stamp code), not a list. */
const PICK_LIST_MAX = 5000;
/** Above this many locks the list on screen is virtualised and the print copy is read on request. */
const PLAIN_MAX = 400;

function levelName(level: number, levels: number): string {
  if (level === 1) return 'Top master';
  return level === levels ? 'Change keys' : `Masters, level ${level}`;
}

/** Rows a window of the list holds: the list of a system up to PICK_LIST_MAX keys in a few windows. */
const LIST_PAGE = 1000;

/** The keys of a small system as one list, grouped by level, read from the held design. */
function KeyList({ summary, value, onPick }: { summary: DesignSummary; value: string; onPick: (k: KeyRow) => void }) {
  const windows = useRowWindows(() => keyWindows({ pageSize: LIST_PAGE, pagesHeld: Math.ceil(PICK_LIST_MAX / LIST_PAGE) }));
  showHeld(windows, {});
  const rows: KeyRow[] = [];
  for (let i = 0; i < summary.keys; i += 1) {
    const row = windows.row(i);
    if (!row) break;
    rows.push(row);
  }
  const groups: Array<{ level: number; rows: KeyRow[] }> = [];
  for (const k of rows) {
    const last = groups[groups.length - 1];
    if (last && last.level === k.level) last.rows.push(k); else groups.push({ level: k.level, rows: [k] });
  }
  const loading = rows.length < summary.keys;
  return (
    <label class="field"><span>Key of the schedule</span>
      <select id="lost-key-pick" value={value} aria-busy={loading} onChange={(e) => {
        const id = (e.currentTarget as HTMLSelectElement).value;
        const row = rows.find((k) => k.id === id);
        if (row) onPick(row);
      }}>
        <option value="">{windows.error ? 'The keys could not be read' : loading ? 'Reading the keys…' : 'Choose a key…'}</option>
        {groups.map((g) => (
          <optgroup key={g.level} label={levelName(g.level, summary.levels)}>
            {g.rows.map((k) => (
              <option key={k.id} value={k.id}>{k.id}{k.code && k.code !== k.id ? ` · ${k.code}` : ''} — {k.bitting}</option>
            ))}
          </optgroup>
        ))}
      </select>
    </label>
  );
}

function KeyById({ summary, onPick }: { summary: DesignSummary; onPick: (k: KeyRow) => void }) {
  const [text, setText] = useState('');
  const [miss, setMiss] = useState('');
  const find = async () => {
    const want = text.trim();
    // A key id says where its key stands; a stamp code is looked for among the keys that hold it.
    const at = keyIndex(want, summary);
    const byCode = (k: KeyRow) => k.code !== '' && k.code === want;
    const row = !want ? null : at !== null ? await keyAt(summary.handle, at) : await findKey(summary.handle, want, byCode);
    if (row === undefined) { setMiss('The keys could not be read just now: try again in a moment.'); return; }
    setMiss(row ? '' : `No key of this system has the id or stamp code "${want}".`);
    if (row) onPick(row);
  };
  return (
    <label class="field"><span>Key id or stamp code</span>
      <input type="text" id="lost-key-id" value={text} placeholder="CK 12 or 1.2.3"
        onInput={(e) => setText((e.currentTarget as HTMLInputElement).value)}
        onKeyDown={(e) => { if (e.key === 'Enter') { e.preventDefault(); void find(); } }}
        aria-describedby={miss ? 'lost-key-id-miss' : undefined} />
      {miss && <span id="lost-key-id-miss" class="bad-text small">{miss}</span>}
    </label>
  );
}

function LockRows({ locks, doors }: { locks: OpensLock[]; doors: Map<string, string> }) {
  return (
    <tbody>
      {locks.map((l) => (
        <tr key={l.label} class={l.designed ? 'own' : 'other'}>
          <td class="mono">{l.label}</td><td>{kindWord(l.kind)}</td><td>{doors.get(l.label) ?? ''}</td>
          <td>{l.designed ? 'its own: pinned for it' : 'not pinned for it'}</td>
        </tr>
      ))}
    </tbody>
  );
}

const HEAD = (
  <thead><tr><th scope="col">Lock</th><th scope="col">Kind</th><th scope="col">Door</th><th scope="col">This key</th></tr></thead>
);

/** The list as it prints: the page's frame is hidden while it is in the page (audit.css). `locks`
 *  are the first locks of the answer; a line says how many more there are. */
function PrintCopy({ name, title, answer, locks, doors }: {
  name: string; title: string; answer: HeldOpens; locks: OpensLock[]; doors: Map<string, string>;
}) {
  useEffect(() => {
    document.documentElement.classList.add('print-lost-key');
    return () => document.documentElement.classList.remove('print-lost-key');
  }, []);
  return (
    <BodyLayer tag="section" class="lost-print">
      <h1>Locks to rekey</h1>
      <p>{name}</p>
      <p>Lost key: {title}. It turns {plural(answer.locks, 'lock')}.</p>
      <table class="grid">{HEAD}<LockRows locks={locks} doors={doors} /></table>
      {locks.length < answer.locks && <p>{notListed(answer, locks.length)}.</p>}
    </BodyLayer>
  );
}

/** The rows of a short list, all of them once their window has come; null until then. */
function allRows(windows: RowWindows<OpensLock, number>, count: number): OpensLock[] | null {
  const rows: OpensLock[] = [];
  for (let i = 0; i < count; i += 1) {
    const row = windows.row(i);
    if (!row) return null;
    rows.push(row);
  }
  return rows;
}

async function copyText(text: string): Promise<'clipboard' | 'command' | null> {
  try {
    await navigator.clipboard.writeText(text);
    return 'clipboard';
  } catch { /* no permission here: try the older way */ }
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.appendChild(area);
  area.select();
  let ok = false;
  try { ok = document.execCommand('copy'); } catch { ok = false; }
  area.remove();
  return ok ? 'command' : null;
}

export function LostKey({ project, summary, doors }: { project: Project; summary: DesignSummary | null; doors: Map<string, string> }) {
  const st = useStore(lostStore);
  const [bitting, setBitting] = useState(st.asked);
  const [picked, setPicked] = useState(st.picked);
  // The bitting the picked key is cut to: typing in the bitting field forgets the pick.
  const [pickedBitting, setPickedBitting] = useState(st.asked);
  // The locks the print copy lists while the list is printed (a long list is read for it).
  const [printing, setPrinting] = useState<OpensLock[] | null>(null);
  const [manual, setManual] = useState('');
  const [reading, setReading] = useState(false);
  // The text to copy by hand is selected when it is shown, once: selecting it again at every
  // drawing would take the focus from the bitting field while the user types there.
  const manualBox = useRef<HTMLTextAreaElement>(null);
  useEffect(() => { manualBox.current?.select(); }, [manual]);
  // A short list is one window (PLAIN_MAX rows); a long one is read as it scrolls.
  const windows = useRowWindows(() => lostWindows(PLAIN_MAX));

  const pick = (k: KeyRow) => {
    setPicked(k.id);
    setBitting(k.bitting);
    setPickedBitting(k.bitting);
    void findLocks(project, k.bitting, k.id);
  };
  const submit = (e: Event) => {
    e.preventDefault();
    if (!bitting.trim()) { say('Type the bitting of the lost key, or choose a key of the schedule.', 'error'); return; }
    void findLocks(project, bitting, picked && pickedBitting === bitting ? picked : '');
  };

  const answer = st.answer;
  const stale = (answer || st.error) && !sameBasis(st.of, basisOf(project));
  // A list of a design the back end has let go (the system changed since) keeps its counts; its
  // locks can no longer be read.
  const gone = !!stale && !!answer && summary?.handle !== answer.handle;
  windows.select(answer && !gone ? answer.handle : null, st.seq);
  const name = projectName(project);
  const title = answer ? lostKeyTitle(st.asked, answer) : '';
  const own = answer ? answer.own : 0;
  const plain = answer && answer.locks <= PLAIN_MAX ? allRows(windows, answer.locks) : null;
  const waiting = !!answer && !gone && answer.locks > 0 && answer.locks <= PLAIN_MAX && !plain;

  /** The list for print and copy: the rows held for a short one, else its first LIST_MOST read now. */
  const whole = async (): Promise<OpensLock[] | undefined> => {
    if (!answer) return undefined;
    if (plain) return plain;
    setReading(true);
    const locks = await lostList(answer);
    setReading(false);
    if (!locks) say('The locks could not be read just now: try again in a moment.', 'error');
    return locks;
  };
  const print = async () => {
    const locks = await whole();
    if (!locks) return;
    setPrinting(locks);
    const done = () => { setPrinting(null); window.removeEventListener('afterprint', done); };
    window.addEventListener('afterprint', done);
    // Let the print copy reach the page first.
    requestAnimationFrame(() => requestAnimationFrame(() => {
      mark('printAsked', Date.now());
      window.print();
    }));
  };
  const copy = async () => {
    const locks = await whole();
    if (!answer || !locks) return;
    const text = lostKeyText(name, st.asked, answer, locks, doors);
    const how = await copyText(text);
    mark('copiedBy', how ?? 'none');
    if (how) { setManual(''); say(`Copied the list of ${plural(locks.length, 'lock')} to rekey.`, 'ok'); }
    else { setManual(text); say('The window did not let the page copy: select the text below and press Ctrl+C.', 'error'); }
  };
  const printed = printing ?? plain;

  return (
    <section class="card lost-key" aria-labelledby="lost-key-title">
      <div class="card-head"><h2 id="lost-key-title">Lost key</h2>
        <span class="muted small">Which locks must be rekeyed when a key is lost</span></div>
      <form class="lost-form" onSubmit={submit}>
        {summary && summary.keys <= PICK_LIST_MAX && <KeyList summary={summary} value={picked} onPick={pick} />}
        {summary && summary.keys > PICK_LIST_MAX && <KeyById summary={summary} onPick={pick} />}
        <span class="or muted" aria-hidden="true">or</span>
        <label class="field"><span>Bitting</span>
          <input type="text" id="lost-key-bitting" class="mono" value={bitting} placeholder="44130 or 4-4-1-3-0"
            autocomplete="off" spellcheck={false}
            onInput={(e) => { setBitting((e.currentTarget as HTMLInputElement).value); setPicked(''); }}
            aria-describedby={st.error ? 'lost-key-error' : undefined} />
        </label>
        <button type="submit" id="lost-key-find" class="primary">Find the locks</button>
      </form>
      {st.error && <p id="lost-key-error" class="bad-text" role="alert">This bitting cannot be looked up. {st.error}</p>}
      {stale && <p class="stale" role="status">The design changed since this list — find again.</p>}
      {answer && (
        <div id="lost-key-list" data-key={answer.key ?? ''} data-locks={answer.locks} aria-busy={waiting}>
          <div class="lost-head">
            <div>
              <h3>Locks to rekey: lost key {title}</h3>
              <p id="lost-key-counts" class="muted">
                It turns {plural(answer.locks, 'lock')}: {own} {own === 1 ? 'is' : 'are'} its own (pinned for it)
                and {answer.locks - own} {answer.locks - own === 1 ? 'is' : 'are'} not.
              </p>
              {answer.locks > LIST_MOST && (
                <p id="lost-key-cut" class="muted small">Print and copy list the first {LIST_MOST.toLocaleString('en-US')} locks
                  and say how many more there are.</p>
              )}
            </div>
            <span class="spacer" />
            <button type="button" id="lost-key-print" onClick={() => { void print(); }} disabled={answer.locks === 0 || reading || gone}>Print the list…</button>
            <button type="button" id="lost-key-copy" onClick={() => { void copy(); }} disabled={answer.locks === 0 || reading || gone}>Copy as text</button>
          </div>
          {reading && <p class="muted" aria-live="polite">Reading the locks…</p>}
          {windows.error && <p class="bad-text" role="alert">The locks could not be read. {windows.error}</p>}
          {answer.locks === 0 && <p>It turns no lock of this system: nothing to rekey.</p>}
          {waiting && !windows.error && <p class="muted" aria-live="polite">Reading the locks…</p>}
          {plain && plain.length > 0 && (
            <div class="lost-table" tabIndex={0} role="region" aria-label="Locks to rekey, scrollable"><table class="grid" aria-label="Locks to rekey">{HEAD}<LockRows locks={plain} doors={doors} /></table></div>
          )}
          {answer.locks > PLAIN_MAX && !gone && (
            <div class="lost-virtual">
              <VirtualTable label="Locks to rekey" count={answer.locks} height="360px"
                columns={[{ title: 'Lock', width: '10em' }, { title: 'Kind', width: '8em' }, { title: 'Door', width: '1fr' }, { title: 'This key', width: '12em' }]}
                rowClass={(i) => (windows.row(i) ? '' : 'loading')}
                row={(i) => {
                  const l = windows.row(i);
                  if (!l) return ['…', '', '', ''];
                  return [l.label, kindWord(l.kind), doors.get(l.label) ?? '', l.designed ? 'its own: pinned for it' : 'not pinned for it'];
                }} />
            </div>
          )}
          {manual && (
            <label class="field manual-copy"><span>The list as text</span>
              <textarea readOnly rows={8} value={manual} ref={manualBox} /></label>
          )}
          {printed && printed.length > 0 &&
            <PrintCopy name={name} title={title} answer={answer} locks={printed} doors={doors} />}
        </div>
      )}
    </section>
  );
}
