// The box above a table of the Survey view that narrows its rows ("Find key", "Find lock"): the
// back end filters the held record as each letter is typed; how many rows are found, or why they
// could not be read, is said beside it.
import { useState } from 'preact/hooks';
import { plural } from '../../state/audit_words';
import type { SurveyFilter } from '../../api/api';
import { useRowWindows } from '../../components/use_rows';
import type { RowWindows } from '../../state/row_windows';
import { filterQuery, showHeldSurvey } from '../../state/survey_windows';

/** The rows of the held record a find box's text keeps, read in windows `make` makes: the text and
 *  its setter, the windows, whether anything is filtered, and how many rows the table has (before
 *  the first window answers: one while filtered, else `total`). */
export function useFoundRows<R>(make: () => RowWindows<R, SurveyFilter>, total: number) {
  const [find, setFind] = useState('');
  const windows = useRowWindows(make);
  const query = filterQuery(find);
  showHeldSurvey(windows, query);
  const filtered = query.filter !== undefined;
  if (windows.matches === null) windows.row(0);  // the first window says how many rows there are
  const count = windows.matches ?? (filtered ? 1 : total);
  return { find, setFind, windows, filtered, count };
}

export function FindBox({ id, label, hint, value, onInput, found, what, error }: {
  id: string; label: string; hint: string; value: string; onInput: (text: string) => void;
  /** Rows the filter keeps, once known; null when nothing is filtered or not known yet. */
  found: number | null; what: string; error: string | null;
}) {
  return (
    <div class="survey-find">
      <label class="inline-field"><span>{label}</span>
        <input type="search" id={id} value={value} placeholder={hint} autocomplete="off" spellcheck={false}
          aria-describedby={error ? `${id}-error` : `${id}-found`}
          onInput={(e) => onInput((e.currentTarget as HTMLInputElement).value)}
          onKeyDown={(e) => { if (e.key === 'Escape' && value) { e.preventDefault(); e.stopPropagation(); onInput(''); } }} />
      </label>
      <span id={`${id}-found`} class="muted small" aria-live="polite" data-filter={value.trim()}>
        {found === null ? '' : `${plural(found, what)} found`}
      </span>
      {error && <span id={`${id}-error`} class="bad-text small" role="alert">The rows could not be read. {error}</span>}
    </div>
  );
}
