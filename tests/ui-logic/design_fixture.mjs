// A small three-level design as the back end's build answers it, made by hand: a top master, one
// master per entry door, and change keys (one per room cylinder) last, in their masters' order.
// Only the members the page's key and lock rules read are filled in.

/** `groups[g]` change keys under master g + 1. */
export function smallDesign(groups = [2, 1]) {
  const node = (id, level, path, parent, kind, bitting) =>
    ({ id, level, path, parent, kind, bitting, code: `${id}-code`, cuts: [], macs: 'ok', parent_code: '', opens: [] });
  const masters = groups.map((_, g) => node(`M${g + 1}`, 2, [g + 1], 'TMK', 'Master', `2${g}000`));
  const changes = groups.flatMap((n, g) =>
    Array.from({ length: n }, (_, c) => node(`M${g + 1}-${c + 1}`, 3, [g + 1, c + 1], `M${g + 1}`, 'Change', `2${g}${c}00`)));
  const cylinder = (label, kind) => ({ label, sub: '', chambers: [], phantom: 0, opens: '', kind, takes: 0, rows: 0 });
  return {
    levels: 3,
    nodes: [node('TMK', 1, [], null, 'TMK', '24130'), ...masters, ...changes],
    pinning: changes.map((c) => cylinder(c.id, 'room')),
    doors: masters.map((m) => cylinder(`Door ${m.id}`, 'door')),
  };
}
