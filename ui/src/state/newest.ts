// A line of requests of which only the newest answer counts: an answer that comes back after a
// newer request was made (or after `drop`) is dropped, so nothing stale is ever shown. With
// `oneAtATime`, a request made while another runs waits for it, and only the newest of those
// waiting is sent when it ends (a burst of edits to a large system builds it once per pause).

/** What `ask` gives back: the answer, or null when a newer request made it stale. */
export type Newest<A> = { answer: A } | null;

function settled(): void { /* waiting only for the end, whatever it is */ }

export class NewestWins<Q, A> {
  private ticket = 0;
  private running: Promise<unknown> | null = null;

  constructor(private readonly send: (question: Q) => Promise<A>, private readonly oneAtATime = false) {}

  /** How many requests (and drops) there have been: a number that changes with each. */
  get count(): number { return this.ticket; }

  /** Forgets every request under way: their answers are dropped. */
  drop(): void { this.ticket += 1; }

  async ask(question: Q): Promise<Newest<A>> {
    const mine = ++this.ticket;
    while (this.oneAtATime && this.running) {
      await this.running.then(settled, settled);
      if (mine !== this.ticket) return null;
    }
    const sent = this.send(question);
    this.running = sent;
    let answer: A;
    try {
      answer = await sent;
    } finally {
      if (this.running === sent) this.running = null;
    }
    return mine === this.ticket ? { answer } : null;
  }
}
