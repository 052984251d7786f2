// The row windows the views read the held record through: its keys in tree order and its locks in
// record order, each narrowed by the text of a filter box. Each holds the record again when the back
// end has let it go, and follows the held record's handle and revision through `showHeldSurvey`.
import { api, isStaleSurvey, type HeldSurveyKey, type HeldSurveyLock, type SurveyFilter } from '../api/api';
import { heldSurveyStore, holdAgain } from './held_survey';
import { RowWindows, type RowWindowsOptions } from './row_windows';

const HELD: RowWindowsOptions = { onStale: holdAgain, isStale: isStaleSurvey };

/** The query a filter box's text makes: no filter at all when it is blank. */
export function filterQuery(text: string): SurveyFilter {
  const t = text.trim();
  return t === '' ? {} : { filter: t };
}

/** The recorded keys in tree order (the top key, then each key's keys), as a filter keeps them. */
export function surveyKeyWindows(options: RowWindowsOptions = {}): RowWindows<HeldSurveyKey, SurveyFilter> {
  return new RowWindows((handle, query, first, count) => api.surveyHeldKeys(handle, { ...query, first, count }), { ...HELD, ...options });
}

/** The recorded locks in record order, as a filter keeps them. */
export function surveyLockWindows(options: RowWindowsOptions = {}): RowWindows<HeldSurveyLock, SurveyFilter> {
  return new RowWindows((handle, query, first, count) => api.surveyHeldLocks(handle, { ...query, first, count }), { ...HELD, ...options });
}

/** Points `windows` at `query`'s rows of the held record as it stands now (none while there is none). */
export function showHeldSurvey<Q>(windows: Pick<RowWindows<unknown, Q>, 'select'>, query: Q): void {
  const { summary, revision } = heldSurveyStore.get();
  windows.select(summary ? summary.handle : null, query, revision);
}
