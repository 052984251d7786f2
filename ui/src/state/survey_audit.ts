// An audit of a recorded system in the shape the audit view draws: the back end answers it whole,
// as it audits a generated system; the view's summary reads the counted, cut form a held audit has.
import type { HeldAudit, PlainAudit } from '../api/api';

/** Keys named per finding, as a held audit names them. */
const FIRST = 20;
const FIRST_LOCKS = 10;
const FIRST_TO = 8;

/** The keys that turn locks not meant for them, in the order the locks name them, with those locks. */
function faultyKeys(a: PlainAudit): HeldAudit['faulty_keys'] {
  const byKey = new Map<string, string[]>();
  for (const lock of a.locks) {
    for (const key of lock.unplanned) {
      const list = byKey.get(key);
      if (list) list.push(lock.label); else byKey.set(key, [lock.label]);
    }
  }
  const first = [...byKey].slice(0, FIRST).map(([key, locks]) => ({ key, locks: locks.slice(0, FIRST_LOCKS), locks_count: locks.length }));
  return { count: byKey.size, first };
}

/** The whole audit of a record as the view's summary reads an audit: lists cut, their sizes kept. */
export function auditShape(a: PlainAudit): HeldAudit {
  const cut = a.cut_down.map((c) => ({ key: c.key, to: c.to.slice(0, FIRST_TO), to_count: c.to.length }));
  return {
    handle: '',
    locks: a.locks.length,
    interchange: a.interchange,
    incidental_masters: a.incidental_masters,
    faulty_keys: faultyKeys(a),
    cut_down: { count: cut.length, first: cut.slice(0, FIRST), worst: null },
    existing: a.existing.map((e) => ({ ...e, opens: e.opens.slice(0, FIRST_LOCKS), opens_count: e.opens.length })),
  };
}
