// The key filter's text box, shared by the Schedule, Pinning and Lock chart views. A letter typed
// filters at once unless rows are still being read for the last one; then the newest text typed
// is filtered by as soon as they come (state/key_filter.ts), so a large system is filtered once
// per answer however fast the typing, and nothing waits for a pause.
import { useStore } from './use_store';
import { setKeyFilter, typeFilter, typedFilter } from '../state/key_filter';

export function FilterBox({ placeholder = 'Filter: key, code, bitting, door, holder' }: { placeholder?: string }) {
  const { text: typed } = useStore(typedFilter);
  return (
    <input type="search" class="key-filter" placeholder={placeholder} aria-label="Filter the keys" value={typed}
      onInput={(e) => typeFilter((e.target as HTMLInputElement).value)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') setKeyFilter((e.target as HTMLInputElement).value);
        if (e.key === 'Escape' && typed) { e.preventDefault(); e.stopPropagation(); typeFilter(''); }
      }} />
  );
}
