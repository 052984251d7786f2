// The key filter's text box, shared by the Schedule, Pinning and Lock chart views. Typing narrows
// after a short pause so a large system is not filtered again for every key stroke.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useStore } from './use_store';
import { keyFilter, setKeyFilter } from '../state/key_filter';

const PAUSE_MS = 120;

export function FilterBox({ placeholder = 'Filter: key, code, bitting, door, holder' }: { placeholder?: string }) {
  const { text } = useStore(keyFilter);
  const [typed, setTyped] = useState(text);
  const timer = useRef<number | undefined>(undefined);
  const sent = useRef(text);
  // Follow a filter set elsewhere (another view's box), never the one this box just sent: that
  // would put back an older text over what the user typed since.
  useEffect(() => { if (text !== sent.current) { sent.current = text; setTyped(text); } }, [text]);
  const apply = (value: string) => { sent.current = value; setKeyFilter(value); };
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const onInput = (value: string) => {
    setTyped(value);
    window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => apply(value), value === '' ? 0 : PAUSE_MS);
  };
  return (
    <input type="search" class="key-filter" placeholder={placeholder} aria-label="Filter the keys" value={typed}
      onInput={(e) => onInput((e.target as HTMLInputElement).value)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') { window.clearTimeout(timer.current); apply((e.target as HTMLInputElement).value); }
        if (e.key === 'Escape' && typed) { e.preventDefault(); e.stopPropagation(); onInput(''); }
      }} />
  );
}
