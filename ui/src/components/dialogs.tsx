// In-page dialogs (the page never uses the browser's alert, confirm or prompt). Each `ask...`
// function shows a modal dialog and resolves with the user's answer; Escape answers with the
// cancel choice. `showDialog` takes any content for dialogs of a view's own.
import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { Store } from '../state/store';
import { useStore } from './use_store';

export interface Choice<T> { label: string; value: T; primary?: boolean; danger?: boolean }
interface Open {
  id: number;
  title: string;
  body: (close: (value: unknown) => void) => ComponentChildren;
  choices: Array<Choice<unknown>>;
  cancel: unknown;
  resolve: (value: unknown) => void;
  wide?: boolean;
}

const dialogs = new Store<{ open: Open[] }>({ open: [] });
let nextId = 1;

/** Shows a dialog; resolves with the value of the choice taken (or `cancel` on Escape). */
export function showDialog<T>(options: {
  title: string;
  body: ComponentChildren | ((close: (value: T) => void) => ComponentChildren);
  choices: Array<Choice<T>>;
  cancel: T;
  wide?: boolean;
}): Promise<T> {
  return new Promise<T>((resolve) => {
    const id = nextId++;
    const body = typeof options.body === 'function'
      ? (options.body as (close: (value: unknown) => void) => ComponentChildren)
      : () => options.body as ComponentChildren;
    const entry: Open = {
      id, title: options.title, body, choices: options.choices as Array<Choice<unknown>>, cancel: options.cancel,
      wide: options.wide,
      resolve: (value) => {
        dialogs.set({ open: dialogs.get().open.filter((d) => d.id !== id) });
        resolve(value as T);
      },
    };
    dialogs.set({ open: [...dialogs.get().open, entry] });
  });
}

/** Yes or no; resolves true only for the confirming choice. */
export function askConfirm(title: string, text: string, yes: string, danger = false): Promise<boolean> {
  return showDialog<boolean>({
    title, body: <p>{text}</p>, cancel: false,
    choices: [{ label: 'Cancel', value: false }, { label: yes, value: true, primary: !danger, danger }],
  });
}

export type SaveAnswer = 'save' | 'discard' | 'cancel';
/** Before the open project is closed with unsaved changes. */
export function askSave(name: string, doing: string): Promise<SaveAnswer> {
  return showDialog<SaveAnswer>({
    title: 'Unsaved changes',
    body: <p>"{name}" has changes that are not saved. Save them before {doing}?</p>,
    cancel: 'cancel',
    choices: [
      { label: 'Cancel', value: 'cancel' },
      { label: 'Discard', value: 'discard', danger: true },
      { label: 'Save', value: 'save', primary: true },
    ],
  });
}

export function dialogOpen(): boolean { return dialogs.get().open.length > 0; }

function DialogBox({ d, top }: { d: Open; top: boolean }) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = box.current;
    if (!el) return;
    const before = document.activeElement as HTMLElement | null;
    // A disabled control cannot take the focus (an order's Export waits for its MACS check): the
    // focus would stay behind the dialog, out of reach of Escape and Tab.
    const first = el.querySelector<HTMLElement>('[data-autofocus]') ?? el.querySelector<HTMLElement>('.dialog-actions .primary:not(:disabled)')
      ?? el.querySelector<HTMLElement>('input:not(:disabled), select:not(:disabled), textarea:not(:disabled), button:not(:disabled)');
    first?.focus();
    return () => { if (before && document.contains(before)) before.focus(); };
  }, []);
  const onKey = (e: KeyboardEvent) => {
    if (!top) return;
    if (e.key === 'Escape') { e.preventDefault(); e.stopPropagation(); d.resolve(d.cancel); }
    if (e.key === 'Tab' && box.current) { // keep the focus inside the dialog
      const items = [...box.current.querySelectorAll<HTMLElement>('input, select, textarea, button, [tabindex="0"]')]
        .filter((n) => !(n as HTMLButtonElement).disabled);
      if (items.length === 0) return;
      const i = items.indexOf(document.activeElement as HTMLElement);
      if (e.shiftKey && i <= 0) { e.preventDefault(); items[items.length - 1].focus(); }
      else if (!e.shiftKey && i === items.length - 1) { e.preventDefault(); items[0].focus(); }
    }
  };
  const titleId = `dialog-title-${d.id}`;
  return (
    <div class="dialog-backdrop" onKeyDown={onKey}>
      <div ref={box} class={d.wide ? 'dialog wide' : 'dialog'} role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <h2 id={titleId}>{d.title}</h2>
        <div class="dialog-body">{d.body(d.resolve)}</div>
        {d.choices.length > 0 && (
          <div class="dialog-actions">
            {d.choices.map((c) => (
              <button type="button" key={c.label} class={c.primary ? 'primary' : c.danger ? 'danger' : ''}
                onClick={() => d.resolve(c.value)}>{c.label}</button>
            ))}
          </div>
        )}
      </div>
    </div>
  );
}

/** Where the open dialogs are drawn; the frame holds one. */
export function DialogHost() {
  const { open } = useStore(dialogs);
  return <>{open.map((d, i) => <DialogBox key={d.id} d={d} top={i === open.length - 1} />)}</>;
}
