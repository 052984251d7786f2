// Keyways: the active keyway table, edited as a working copy (draft.ts) and saved whole. Every one
// of the 14 members is editable with its unit; members the program does not know are kept. A
// refused save shows the back end's message beside the entry (and member) it names and changes
// nothing else. Unsaved table edits stay in the working copy while the user visits other views.
import { useEffect, useState } from 'preact/hooks';
import type { ViewDef } from '../../components/view';
import { useStore } from '../../components/use_store';
import { askConfirm } from '../../components/dialogs';
import { appStore, keywayDefaults } from '../../state/app';
import { projectStore } from '../../state/project';
import { listStore } from '../../state/projects_list';
import { say } from '../../state/messages';
import { Store } from '../../state/store';
import { textOf as text } from '../../state/system';
import { api, isCancelled, isError, type KeywayTable } from '../../api/api';
import {
  addEntry, draftStore, duplicate, localRefusal, placeRefusal, remove, select, startFrom, tableOf, truthy,
  type DraftEntry,
} from './draft';
import { EntryEditor } from './entry_editor';
import { EntryPreview } from './entry_preview';
import './keyways.css';

/** Where the table lives and what went wrong reading it (the back end's `problem`). */
const fileStore = new Store<{ file: string; problem: string }>({ file: '', problem: '' });

async function readFileInfo(): Promise<void> {
  const result = await api.keyways();
  if (isError(result) || isCancelled(result)) return;
  fileStore.set({ file: result.file, problem: typeof result.problem === 'string' ? result.problem : '' });
}

function unverified(e: DraftEntry): boolean { return !truthy(e.record.verified, true); }

/** Projects that name this keyway: the open one first, then others in the project list. */
function usersOf(id: string): { open: boolean; others: string[] } {
  const p = projectStore.get().project;
  const open = !!p && (p.system?.keyway ?? keywayDefaults().default) === id;
  const others = (listStore.get().projects ?? [])
    .filter((e) => e.keyway === id && (!p || e.file !== p.file))
    .map((e) => text(e.name) || e.file);
  return { open, others };
}

async function deleteEntry(e: DraftEntry): Promise<void> {
  const { open, others } = usersOf(e.id);
  if (open || others.length) {
    const who = [open ? 'the open project' : '', others.length ? `${others.length} other project${others.length === 1 ? '' : 's'} (${others.slice(0, 3).join(', ')}${others.length > 3 ? ', …' : ''})` : '']
      .filter(Boolean).join(' and ');
    const custom = keywayDefaults().custom;
    const yes = await askConfirm('Delete a keyway in use', `Keyway ${e.id} is used by ${who}. Once the table is saved ` +
      'without it, those projects get the custom keyway ' +
      `(${custom.root0} in at depth 0, ${custom.inc} in per depth, cuts from ${custom.first} in every ` +
      `${custom.space} in) instead of these numbers, and their print-outs change. Delete it?`, 'Delete', true);
    if (!yes) return;
  }
  remove(e.uid);
  say(`Deleted keyway ${e.id} from the working copy; save the table to make it final.`);
}

async function saveTable(): Promise<void> {
  const { entries } = draftStore.get();
  const local = localRefusal(entries);
  if (local) {
    draftStore.set({ refusal: local, selected: local.uid });
    say('The keyway table was not saved: see the entry marked.', 'error');
    return;
  }
  const result = await api.saveKeyways(tableOf(entries) as unknown as KeywayTable);
  if (isCancelled(result)) return;
  if (isError(result)) {
    const refusal = placeRefusal(draftStore.get().entries, result.error);
    draftStore.set({ refusal, selected: refusal.uid ?? draftStore.get().selected });
    say('The keyway table was not saved: see the entry marked.', 'error');
    return;
  }
  appStore.set({ keyways: result.keyways });
  startFrom(result.keyways);
  fileStore.set({ file: result.file, problem: '' });
  const n = Object.keys(result.keyways).length;
  say(`Saved ${n} keyway${n === 1 ? '' : 's'} to ${result.file}.`, 'ok');
}

async function resetTable(): Promise<void> {
  const { dirty } = draftStore.get();
  const yes = await askConfirm('Reset the keyway table',
    'Replace the keyway table with the 17 built-in keyways? Every entry you added or changed is lost' +
    (dirty ? ', your unsaved edits included' : '') + '; the file keeps no copy (a backup made earlier does).',
    'Reset to built-in', true);
  if (!yes) return;
  const result = await api.resetKeyways();
  if (isCancelled(result)) return;
  if (isError(result)) { say(`Resetting the keyway table failed. ${result.error}`, 'error'); return; }
  appStore.set({ keyways: result.keyways });
  startFrom(result.keyways);
  fileStore.set({ problem: '' });
  say('The keyway table is the built-in one again.', 'ok');
}

async function discardEdits(): Promise<void> {
  const yes = await askConfirm('Discard table edits', 'Throw away the keyway table edits that are not saved?', 'Discard', true);
  if (yes) { startFrom(appStore.get().keyways); say('Table edits discarded.'); }
}

function EntryList({ entries, selected, refusalUid }: { entries: DraftEntry[]; selected: number | null; refusalUid: number | null }) {
  return (
    <table class="grid kw-list" aria-label="Keyways">
      <thead>
        <tr><th scope="col">Id</th><th scope="col">Name</th><th scope="col" class="align-right">Cuts</th>
          <th scope="col" class="align-right">Depths</th><th scope="col" class="align-right">MACS</th><th scope="col">Status</th></tr>
      </thead>
      <tbody>
        {entries.map((e) => (
          <tr key={e.uid} class={e.uid === selected ? 'current' : ''} data-id={e.id}>
            <td>
              <button type="button" class="link mono" aria-current={e.uid === selected ? 'true' : undefined}
                aria-label={`Edit keyway ${e.id}`} onClick={() => select(e.uid)}>{e.id || '(no id)'}</button>
            </td>
            <td>{text(e.record.name)}</td>
            <td class="align-right num">{text(e.record.pins)}</td>
            <td class="align-right num">{text(e.record.dmin)}–{text(e.record.dmax)}</td>
            <td class="align-right num">{text(e.record.macs)}</td>
            <td class="kw-status">
              {e.uid === refusalUid && <span class="badge refused">refused</span>}
              {unverified(e) && <span class="badge warn" title="unverified: check this chart before cutting">unverified</span>}
              {e.fresh && <span class="badge">new</span>}
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function KeywaysView() {
  const { keyways } = useStore(appStore);
  const draft = useStore(draftStore);
  const info = useStore(fileStore);
  useStore(projectStore);
  const [replaced, setReplaced] = useState(false);

  useEffect(() => {
    if (draft.base !== keyways) {
      if (!draft.dirty) { startFrom(keyways); setReplaced(false); } else setReplaced(true);
    }
    void readFileInfo();
  }, [keyways]);
  // The view opens on the open project's keyway when the table has it; with unsaved table edits
  // it stays on the entry the user was at.
  useEffect(() => {
    const id = projectStore.get().project?.system?.keyway;
    const { entries, dirty } = draftStore.get();
    const entry = id && !dirty ? entries.find((e) => e.id === id) : undefined;
    if (entry) select(entry.uid);
  }, []);

  const { entries, selected, refusal, dirty } = draft;
  const current = entries.find((e) => e.uid === selected) ?? null;
  const projectKeyway = projectStore.get().project?.system?.keyway;
  return (
    <>
      {info.problem && (
        <section id="keyways-problem" class="card kw-problem" role="alert">
          <h2>The keyway file could not be used as it is</h2>
          <p>{info.problem}</p>
          <p>Saving the table (or resetting it) writes a clean file.</p>
        </section>
      )}
      <section class="card kw-table">
        <div class="card-head">
          <h2>Keyway table</h2>
          {dirty && <span id="keyways-unsaved" class="badge warn">unsaved table edits</span>}
          <span class="spacer" />
          <button type="button" onClick={() => { addEntry(keywayDefaults().custom); }}>Add keyway</button>
          <button type="button" disabled={!current} onClick={() => { if (current) duplicate(current.uid); }}>Duplicate</button>
          <button type="button" class="danger" disabled={!current} onClick={() => { if (current) void deleteEntry(current); }}>Delete…</button>
          <button type="button" disabled={!dirty} onClick={() => { void discardEdits(); }}>Discard edits…</button>
          <button type="button" onClick={() => { void resetTable(); }}>Reset to built-in…</button>
          <button type="button" id="keyways-save" class="primary" disabled={!dirty} onClick={() => { void saveTable(); }}>Save table</button>
        </div>
        <p class="muted kw-file">File: <span id="keyways-file" class="mono">{info.file}</span>
          {projectKeyway ? <> · the open project uses <span class="mono">{projectKeyway}</span></> : null}</p>
        {replaced && dirty && (
          <p class="kw-note" role="note">The keyway table was replaced (by a restore) while you were editing. Saving writes
            your working copy over it; Discard edits shows the new table.</p>
        )}
        {refusal && refusal.uid === null && <p id="keyways-refusal" class="bad-text" role="alert">{refusal.text}</p>}
        <div class="kw-body">
          <EntryList entries={entries} selected={selected} refusalUid={refusal?.uid ?? null} />
          {current
            ? <div class="kw-side">
                <EntryEditor entry={current} refusal={refusal && refusal.uid === current.uid ? refusal : null}
                  inUse={current.id === (projectKeyway ?? keywayDefaults().default) && !!projectStore.get().project} />
                <EntryPreview entry={current} base={draft.base} />
              </div>
            : <p class="muted">No keyways: add one, or reset to the built-in table.</p>}
        </div>
      </section>
    </>
  );
}

export const keywaysView: ViewDef = {
  id: 'keyways',
  title: 'Keyways',
  hint: 'The keyway table: depths, spacing and MACS of every keyway',
  needsProject: false,
  component: KeywaysView,
};
