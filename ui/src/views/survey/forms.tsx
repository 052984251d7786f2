// The dialogs that record a key or a lock: each field's fault is shown beside it, and the record
// changes only through the project's named edits (so undo and redo take it back).
import { useState } from 'preact/hooks';
import type { Survey, SurveyKey } from '../../api/api';
import { showDialog } from '../../components/dialogs';
import { edit } from '../../state/project';
import { say } from '../../state/messages';
import {
  keyDeleteFault, keyFault, lockFault, stacksText, surveyOf, withKey, withLock, withoutKey, withoutLock,
  type KeyFault, type LockFault,
} from '../../state/survey';
import { askConfirm } from '../../components/dialogs';
import { current } from '../../state/project';

/** Says why an edit was refused (a locked project), or nothing. */
function refused(why: string | null): void {
  if (why === 'locked') say('This project is locked: unlock it to change it.', 'error');
}

function Field(props: { id: string; label: string; value: string; fault?: string; onInput: (v: string) => void; hint?: string }) {
  const err = props.fault ? `${props.id}-fault` : undefined;
  return (
    <label class="field wide"><span>{props.label}</span>
      <input type="text" id={props.id} value={props.value} aria-invalid={!!props.fault} aria-describedby={err}
        onInput={(e) => props.onInput((e.currentTarget as HTMLInputElement).value)} />
      {props.hint && !props.fault && <small class="muted">{props.hint}</small>}
      {props.fault && <small id={err} class="bad-text" role="alert">{props.fault}</small>}
    </label>
  );
}

/** Records a new key (index null, `under` offered) or changes key `index`. */
export function editKeyDialog(index: number | null, pins: number, under = ''): void {
  const s = surveyOf(current());
  if (!s) return;
  const start: SurveyKey = index === null ? { tag: '', bitting: '', under } : { ...s.keys[index] };
  void showDialog<void>({
    title: index === null ? 'Add a key' : `Key ${start.tag}`, cancel: undefined, choices: [],
    body: (close) => <KeyForm start={start} index={index} pins={pins} close={close} />,
  });
}

function KeyForm({ start, index, pins, close }: { start: SurveyKey; index: number | null; pins: number; close: () => void }) {
  const [key, setKey] = useState<SurveyKey>(start);
  const [fault, setFault] = useState<KeyFault | null>(null);
  const set = (k: keyof SurveyKey) => (v: string) => setKey({ ...key, [k]: v });
  const save = () => {
    const s = surveyOf(current()) as Survey;
    const f = keyFault(s, key, index, pins);
    setFault(f);
    if (f) return;
    refused(edit(index === null ? `Add key ${key.tag.trim()}` : `Change key ${start.tag}`, (p) => withKey(p, index, key)));
    close();
  };
  const at = (field: KeyFault['field']) => (fault?.field === field ? fault.message : undefined);
  return (
    <form class="survey-form" onSubmit={(e) => { e.preventDefault(); save(); }}>
      <div class="fields">
        <Field id="key-tag" label="Stamp (tag)" value={key.tag} fault={at('tag')} onInput={set('tag')} />
        <Field id="key-bitting" label="Bitting" value={key.bitting} fault={at('bitting')} onInput={set('bitting')}
          hint={`${pins} cuts: 35562, or 3-5-5-6-2`} />
        <Field id="key-under" label="Under (the key above; empty for the top key)" value={key.under} fault={at('under')} onInput={set('under')} />
        <Field id="key-notes" label="Notes" value={key.notes ?? ''} onInput={set('notes')} />
        <label class="check"><input type="checkbox" id="key-master" checked={!!key.master}
          onChange={(e) => setKey({ ...key, master: (e.currentTarget as HTMLInputElement).checked })} />
          A master whose keys are not recorded</label>
      </div>
      <div class="dialog-actions">
        <button type="button" onClick={close}>Cancel</button>
        <button type="submit" class="primary" id="key-save">{index === null ? 'Add key' : 'Save key'}</button>
      </div>
    </form>
  );
}

export async function deleteKey(index: number): Promise<void> {
  const s = surveyOf(current());
  if (!s) return;
  const why = keyDeleteFault(s, index);
  if (why) { say(why, 'error'); return; }
  const tag = s.keys[index].tag;
  if (!(await askConfirm('Delete a key', `Delete key ${tag}? It is taken off every lock that lists it too.`, 'Delete', true))) return;
  refused(edit(`Delete key ${tag}`, (p) => withoutKey(p, index)));
}

type LockText = { label: string; keys: string; chambers: string };

/** Records a new lock (index null) or changes lock `index`. */
export function editLockDialog(index: number | null, pins: number): void {
  const s = surveyOf(current());
  if (!s) return;
  const l = index === null ? null : s.locks[index];
  const start: LockText = l ? { label: l.label, keys: l.keys.join(', '), chambers: stacksText(l.chambers) } : { label: '', keys: '', chambers: '' };
  void showDialog<void>({
    title: l ? `Lock ${l.label}` : 'Add a lock', cancel: undefined, choices: [],
    body: (close) => <LockForm start={start} index={index} pins={pins} close={close} />,
  });
}

function LockForm({ start, index, pins, close }: { start: LockText; index: number | null; pins: number; close: () => void }) {
  const [lock, setLock] = useState<LockText>(start);
  const [fault, setFault] = useState<LockFault | null>(null);
  const set = (k: keyof LockText) => (v: string) => setLock({ ...lock, [k]: v });
  const save = () => {
    const s = surveyOf(current()) as Survey;
    const f = lockFault(s, lock, index, pins);
    setFault(f);
    if (f) return;
    refused(edit(index === null ? `Add lock ${lock.label.trim()}` : `Change lock ${start.label}`, (p) => withLock(p, index, lock, pins)));
    close();
  };
  const at = (field: LockFault['field']) => (fault?.field === field ? fault.message : undefined);
  return (
    <form class="survey-form" onSubmit={(e) => { e.preventDefault(); save(); }}>
      <div class="fields">
        <Field id="lock-label" label="Label" value={lock.label} fault={at('label')} onInput={set('label')} />
        <Field id="lock-keys" label="Keys that must turn it (every one, masters too)" value={lock.keys} fault={at('keys')}
          onInput={set('keys')} hint="Stamps separated by commas: A1, A, GM" />
        <Field id="lock-chambers" label="Pin stacks as found (empty: from its keys)" value={lock.chambers} fault={at('chambers')}
          onInput={set('chambers')} hint={`${pins} stacks, the bottom pin then each wafer after a "+": 3+2, 5, 5, 0+6, 2`} />
      </div>
      <div class="dialog-actions">
        <button type="button" onClick={close}>Cancel</button>
        <button type="submit" class="primary" id="lock-save">{index === null ? 'Add lock' : 'Save lock'}</button>
      </div>
    </form>
  );
}

export async function deleteLock(index: number): Promise<void> {
  const s = surveyOf(current());
  if (!s) return;
  const label = s.locks[index].label;
  if (!(await askConfirm('Delete a lock', `Delete lock ${label}?`, 'Delete', true))) return;
  refused(edit(`Delete lock ${label}`, (p) => withoutLock(p, index)));
}
