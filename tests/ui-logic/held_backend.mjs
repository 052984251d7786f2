// A fake back end holding designs as the runner does, for the page's held-design client: designs
// by document under handles ("d1", "d2", ...), windows of their keys, locks and children, and the
// refusal of a handle it no longer holds; an audit kept with a design (its locks name the handle
// and the how-manieth audit of it they come from). A design's system is only `{ size }`: key i is "K<i>",
// and its bitting names the handle it was read under, so a test sees which design a row came from.
// An order made of a design keeps one line per key ("K<i>" ordered <i> times), under a name
// ("o1", "o2", ...) that the next order of that design replaces.
// With `manual`, every call waits for `release()`; its answer is worked out then.

const ORDERS = ['key', 'stamp', 'bitting', 'door', 'holder', 'date'];
const DOORS = 2;

const stale = (handle) => ({
  error: `KeyError: the design ${JSON.stringify(handle)} is not held any more: its system changed, or other projects were opened since; ask for the design again`,
});

function windowOf(handle, list, query, more = {}) {
  const first = query.first ?? 0;
  const count = query.count ?? 100;
  return { handle, matches: list.length, first, rows: list.slice(first, first + count), ...more };
}

export function heldBackEnd({ manual = false } = {}) {
  const held = new Map();
  const calls = [];
  let waiting = [];
  let made = 0;
  let orders = 0;

  const keyRow = (handle, i) => ({ id: `K${i}`, bitting: `${handle}-${i}`, index: i, children: i === 0 ? 1 : 0 });
  const keysOf = (handle, d, filter = '') => {
    const text = filter.trim().toLowerCase();
    const all = Array.from({ length: d.size }, (_, i) => keyRow(handle, i));
    return text ? all.filter((r) => r.id.toLowerCase().includes(text) || (d.labels[r.id]?.door ?? '').toLowerCase().includes(text)) : all;
  };

  function make(document, size, labels = {}) {
    for (const [h, d] of held) if (d.document === document) held.delete(h);
    const handle = `d${++made}`;
    held.set(handle, { document, size, labels });
    return handle;
  }

  function answer(op, [handle, ...args]) {
    if (op === 'design') {
      const [system, labels] = args;
      const h = make(handle, system.size, labels ?? {});
      return { handle: h, document: handle, keys: system.size, top: [keyRow(h, 0)] };
    }
    const d = held.get(handle);
    if (!d) return stale(handle);
    const query = args[args.length - 1];
    switch (op) {
      case 'design_labels':
        d.labels = args[0];
        return { handle, labelled: Object.keys(args[0]).length };
      case 'design_keys':
        if (query.sort !== undefined && !ORDERS.includes(query.sort)) return { error: `ValueError: there is no order "${query.sort}"` };
        return windowOf(handle, keysOf(handle, d, query.filter), query);
      case 'design_locks': {
        const locks = keysOf(handle, d, query.filter).map((r, i) => ({ lock: { label: `L${r.index}` }, door: i < DOORS, index: i, key: r.index }));
        return windowOf(handle, locks, query, { doors: Math.min(DOORS, locks.length) });
      }
      case 'design_children':
        return windowOf(handle, args[0] === 0 ? keysOf(handle, d).slice(1) : [], query);
      case 'design_order': {
        const [project] = args;
        if (project.system.size !== d.size) {
          return { error: `ValueError: the project's system is not the one the design "${handle}" was made from: ask again` };
        }
        d.order = { order: `o${++orders}`, lines: keysOf(handle, d).map((r) => ({ id: r.id, qty: r.index, macs: 'ok', bitting: r.bitting })) };
        return { handle, order: d.order.order, lines: d.size, header: [], total: 0, macs_breaks: 0, macs_lines: [],
          unordered: { levels: [], except: [], keys: [] } };
      }
      case 'design_order_lines':
        if (!d.order || (query.order !== undefined && query.order !== d.order.order)) {
          return { error: `KeyError: no order is kept with the design "${handle}": ask for the order again` };
        }
        return windowOf(handle, d.order.lines, query, { order: d.order.order });
      case 'design_audit':
        d.audited = (d.audited ?? 0) + 1;
        return { handle, locks: d.size, interchange: 0 };
      case 'design_audit_locks': {
        if (!d.audited) return { error: `KeyError: no audit of the design ${JSON.stringify(handle)} is kept: ask for it first` };
        const locks = Array.from({ length: d.size }, (_, i) => ({ lock: i, label: `L${i}`, audit: `${handle}/${d.audited}` }));
        return windowOf(handle, query.sort === 'operating' ? locks.reverse() : locks, query);
      }
      default:
        return { error: `KeyError: no operation ${op}` };
    }
  }

  const api = {
    call(op, args) {
      calls.push({ op, args: structuredClone(args) });
      return new Promise((resolve) => {
        const run = () => resolve(answer(op, args));
        if (manual) waiting.push(run); else queueMicrotask(run);
      });
    },
  };

  return {
    api,
    calls,
    make,
    /** The calls of one operation, as their arguments. */
    sent: (op) => calls.filter((c) => c.op === op).map((c) => c.args),
    /** Answers every call waiting, in the order made. */
    release() { const now = waiting; waiting = []; now.forEach((run) => run()); },
    /** Lets every design go (other projects were opened, or the keyway table changed). */
    forgetAll() { held.clear(); },
  };
}

/** Lets every answer and every microtask queued after it run. */
export async function settle() {
  for (let i = 0; i < 3; i += 1) await new Promise((r) => setImmediate(r));
}
