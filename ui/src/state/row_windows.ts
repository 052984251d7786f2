// The rows of one list of a design held in the back end (its keys in some order, its locks, the
// keys beneath one key), fetched a page at a time as a view scrolls to them. Only a few pages are
// held; a page is asked once while it is under way; a change of the handle or the query drops
// every row, and an answer asked under another handle, query or revision is never shown. Plain
// TypeScript: a view reads `row(i)` and `matches` and re-draws when `subscribe`'s listener runs.
import { isError, isStaleHandle, type Answer, type RowWindow } from '../api/api';
import { rowsAsked } from './rows_out';

/** Asks the back end for `count` rows from `first` of `query`'s list of the design `handle`. */
export type FetchRows<Q, W> = (handle: string, query: Q, first: number, count: number) => Promise<Answer<W>>;

export interface RowWindowsOptions {
  /** Rows asked for at once. */
  pageSize?: number;
  /** Pages kept; the least recently read goes first. */
  pagesHeld?: number;
  /** Hears that the back end no longer holds `handle`; the pages asked under it are asked again
   *  under the next handle `select` gives. */
  onStale?: (handle: string) => void;
  /** Tells the back end's refusal of a handle it no longer holds (a design's, by default). */
  isStale?: (answer: unknown) => boolean;
}

export class RowWindows<R, Q, W extends RowWindow<R> = RowWindow<R>> {
  private readonly pageSize: number;
  private readonly pagesHeld: number;
  private handle: string | null = null;
  private query: Q | null = null;
  private queryKey = '';
  private revision = 0;
  /** Changes with every handle, query and revision: an answer asked under another is dropped. */
  private ticket = 0;
  /** Pages held, least recently read first. */
  private readonly pages = new Map<number, R[]>();
  private readonly asking = new Set<number>();
  /** Pages refused for this ticket: not asked again until something changes (no loop of refusals). */
  private readonly failed = new Set<number>();
  /** Pages whose handle the back end no longer held: asked again under the next handle. */
  private readonly waiting = new Set<number>();
  private toAsk = new Set<number>();
  private lastPage = -1;
  private head: W | null = null;
  private problem: string | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly fetch: FetchRows<Q, W>, private readonly options: RowWindowsOptions = {}) {
    this.pageSize = options.pageSize ?? 100;
    this.pagesHeld = options.pagesHeld ?? 6;
  }

  /** Shows `query`'s rows of the design `handle` (null: none). A new handle or query drops every
   *  row; a new `revision` of the same handle (its labels changed) asks the pages held again and
   *  shows them until their new rows arrive. Call it before reading rows, as often as wanted. */
  select(handle: string | null, query: Q, revision = 0): void {
    const key = JSON.stringify(query);
    if (handle === this.handle && key === this.queryKey && revision === this.revision) return;
    // Pages wanted or under way (or refused as stale) are asked again for the same list; for a new
    // revision of the same design, the pages held are too.
    const sameList = key === this.queryKey && handle !== null;
    const carried = handle === this.handle ? [...this.pages.keys()] : [...this.waiting];
    const again = sameList ? [...carried, ...this.asking, ...this.toAsk] : [];
    if (handle !== this.handle || !sameList) {
      this.pages.clear();
      this.head = null;
    }
    this.handle = handle;
    this.query = query;
    this.queryKey = key;
    this.revision = revision;
    this.ticket += 1;
    this.asking.clear();
    this.failed.clear();
    this.waiting.clear();
    this.toAsk.clear();
    this.problem = null;
    this.lastPage = -1;
    again.forEach((page) => this.want(page));
  }

  /** How many rows the query keeps in all; null until the back end has said. */
  get matches(): number | null { return this.head ? this.head.matches : null; }
  /** The newest window answered for this handle and query (the lock windows' `doors` is in it). */
  get latest(): W | null { return this.head; }
  /** The back end's error text when it refused a page of this query. */
  get error(): string | null { return this.problem; }

  /** Row `i` when its page is held; otherwise undefined, and its page is asked for. */
  row(i: number): R | undefined {
    if (this.handle === null || !Number.isInteger(i) || i < 0) return undefined;
    const matches = this.matches;
    if (matches !== null && i >= matches) return undefined;
    const page = Math.floor(i / this.pageSize);
    const rows = this.pages.get(page);
    if (!rows) { this.want(page); return undefined; }
    if (page !== this.lastPage) {
      this.pages.delete(page);
      this.pages.set(page, rows);
      this.lastPage = page;
    }
    return rows[i - page * this.pageSize];
  }

  /** Where the first held row that passes `test` stands in the list, or -1 when no held row does
   *  (rows not held are not asked for). */
  positionOf(test: (row: R) => boolean): number {
    for (const [page, rows] of this.pages) {
      const at = rows.findIndex(test);
      if (at >= 0) return page * this.pageSize + at;
    }
    return -1;
  }

  /** Hears every page that arrives and every refusal; returns the function that stops listening. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => { this.listeners.delete(listener); };
  }

  /** Asks for `page` once, after the current task: rows read while a view draws are asked together,
   *  and never from inside its drawing. */
  private want(page: number): void {
    if (this.asking.has(page) || this.failed.has(page) || this.toAsk.has(page)) return;
    if (this.toAsk.size === 0) queueMicrotask(() => this.askWanted());
    this.toAsk.add(page);
  }

  private askWanted(): void {
    const pages = this.toAsk;
    this.toAsk = new Set();
    pages.forEach((page) => this.ask(page));
  }

  private ask(page: number): void {
    const { handle, query, ticket } = this;
    if (handle === null || query === null || this.asking.has(page)) return;
    this.asking.add(page);
    const answered = rowsAsked();
    void this.fetch(handle, query, page * this.pageSize, this.pageSize).then((answer) => {
      if (ticket !== this.ticket) return;
      this.asking.delete(page);
      if ((this.options.isStale ?? isStaleHandle)(answer)) {
        this.waiting.add(page);
        this.options.onStale?.(handle);
        return;
      }
      if (isError(answer) || 'cancelled' in answer) {
        this.failed.add(page);
        this.problem = isError(answer) ? answer.error : 'cancelled';
      } else if (answer.handle === handle) {
        this.keep(page, answer);
      }
      this.listeners.forEach((l) => l());
    }).then(answered, answered);
  }

  private keep(page: number, answer: W): void {
    this.head = answer;
    this.pages.delete(page);
    this.pages.set(page, answer.rows);
    while (this.pages.size > this.pagesHeld) {
      const oldest = this.pages.keys().next().value as number;
      this.pages.delete(oldest);
    }
  }
}
