// The audit of the held design (state/audit.ts): asked once the design of the project as it stands
// is held, its locks read in windows of the audit kept with it, and audited again when the back
// end let the design go, but not when the audit shown is of an earlier system.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadTogether } from './load.mjs';
import { heldBackEnd, settle } from './held_backend.mjs';

async function setUp() {
  const m = await loadTogether('state/audit.ts', 'state/held_design.ts', 'state/project.ts', 'state/app.ts');
  const b = heldBackEnd({ manual: true });
  globalThis.window = { Api: b.api };
  globalThis.document = { documentElement: { dataset: {} } };
  m.followHeldDesign();
  m.openDocument({ name: 'Cedar', system: { size: 30 } }, false);
  await settle();
  const answerAll = async () => { for (let i = 0; i < 4; i += 1) { b.release(); await settle(); } };
  return { m, b, answerAll };
}

test('an audit waits for the design under way, and its lock windows follow the audit shown', async () => {
  const { m, b, answerAll } = await setUp();
  const asked = m.requestAudit(m.current());
  await settle();
  assert.equal(b.sent('design_audit').length, 0, 'no audit before the design is held');
  await answerAll();
  await asked;
  const { result } = m.auditStore.get();
  assert.deepEqual([result.handle, result.locks], ['d1', 30]);

  const locks = m.auditWindows();
  locks.select(result.handle, { sort: 'operating', seq: 1 });
  locks.row(0);
  await answerAll();
  assert.deepEqual(b.sent('design_audit_locks').at(-1), ['d1', { sort: 'operating', first: 0, count: 100 }],
    'only the order is sent, not what tells the answers apart');
  assert.deepEqual([locks.row(0).label, locks.row(0).audit], ['L29', 'd1/1']);

  // Other projects opened since: the design and its audit are let go. The window refused asks for
  // the design again, then the audit of it, and the new audit's windows read under the new handle.
  b.forgetAll();
  locks.select(result.handle, { sort: 'order', seq: 1 });
  locks.row(0);
  await answerAll();
  const again = m.auditStore.get().result;
  assert.equal(b.sent('design').length, 2);
  assert.equal(again.handle, 'd2');
  assert.notEqual(again, result);
  locks.select(again.handle, { sort: 'order', seq: 2 });
  locks.row(0);
  await answerAll();
  assert.equal(locks.row(0).audit, 'd2/1');
});

test('an audit of an earlier system is not audited again unasked when its design is let go', async () => {
  const { m, b, answerAll } = await setUp();
  void m.requestAudit(m.current());
  await answerAll();
  const { result } = m.auditStore.get();
  m.edit('More keys', (p) => ({ ...p, system: { size: 40 } }));
  await answerAll();
  const locks = m.auditWindows();
  locks.select(result.handle, { sort: 'order', seq: 1 });
  locks.row(0);
  await answerAll();
  assert.equal(b.sent('design_audit').length, 1);
  assert.equal(m.auditStore.get().result, result, 'the old answer stays until asked again');
});
