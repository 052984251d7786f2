// The key filter's text box, shared by the Schedule, Pinning and Lock chart views. Typing narrows
// after a short pause so a large system is not filtered again for every key stroke.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useStore } from '../../components/use_store';
import { keyFilter, setKeyFilter } from '../../state/key_filter';

const PAUSE_MS = 120;

export function FilterBox({ placeholder = 'Filter: key, code, bitting, door, holder' }: { placeholder?: string }) {
  const { text } = useStore(keyFilter);
  const [typed, setTyped] = useState(text);
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => { setTyped(text); }, [text]);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const onInput = (value: string) => {
    setTyped(value);
    window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => setKeyFilter(value), value === '' ? 0 : PAUSE_MS);
  };
  return (
    <input type="search" class="key-filter" placeholder={placeholder} aria-label="Filter the keys" value={typed}
      onInput={(e) => onInput((e.target as HTMLInputElement).value)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') { window.clearTimeout(timer.current); setKeyFilter((e.target as HTMLInputElement).value); }
        if (e.key === 'Escape' && typed) { e.preventDefault(); e.stopPropagation(); onInput(''); }
      }} />
  );
}
