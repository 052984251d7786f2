// The open project's recorded system held in the back end (state/held_survey.ts): held once per
// change of the record or of the keyway table, the newest winning, nothing held for a project
// without one, and a record the back end let go held again once, with the windows waiting for it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadTogether } from './load.mjs';
import { settle } from './held_backend.mjs';

/** A fake back end holding records by document under handles "s1", "s2", ...; a window's rows are
 *  the keys' tags with the handle they were read under. With `manual`, calls wait for `release()`. */
function surveyBackEnd() {
  const held = new Map();
  const calls = [];
  let waiting = [];
  let made = 0;
  const answer = (op, args) => {
    if (op === 'survey_held') {
      const [document, project] = args;
      if (project.survey.keys.some((k) => k.bitting === '')) return { error: 'ValueError: key 2 (A) has no bitting' };
      for (const [h, d] of held) if (d.document === document) held.delete(h);
      const handle = `s${++made}`;
      held.set(handle, { document, keys: project.survey.keys });
      return { handle, keys: project.survey.keys.length, locks: 0, kit: {}, incomplete: [], incomplete_count: 0, marked: 0, failing: 0 };
    }
    const [handle, query] = args;
    const d = held.get(handle);
    if (!d) return { error: `KeyError: the recorded system "${handle}" is not held any more: ask for it again` };
    const rows = d.keys.map((k, index) => ({ index, tag: `${k.tag}@${handle}` }));
    return { handle, matches: rows.length, first: query.first, rows: rows.slice(query.first, query.first + query.count) };
  };
  return {
    api: { call: (op, args) => { calls.push({ op, args }); return new Promise((resolve) => waiting.push(() => resolve(answer(op, args)))); } },
    sent: (op) => calls.filter((c) => c.op === op).map((c) => c.args),
    release() { const now = waiting; waiting = []; now.forEach((run) => run()); },
    forgetAll() { held.clear(); },
  };
}

const record = (...tags) => ({ keyway: 'SC1', keys: tags.map((tag, i) => ({ tag, bitting: tag === 'bad' ? '' : '12345', under: i ? 'GM' : '' })), locks: [] });
const withKeys = (...tags) => (p) => ({ ...p, survey: record(...tags) });

async function setUp(project = { name: 'North wing', system: {}, survey: record('GM', 'A') }) {
  const m = await loadTogether('state/held_survey.ts', 'state/survey_windows.ts', 'state/project.ts', 'state/app.ts');
  const b = surveyBackEnd();
  globalThis.window = { Api: b.api };
  globalThis.document = { documentElement: { dataset: {} } };
  m.followHeldSurvey();
  m.openDocument(project, false);
  await settle();
  const answerAll = async () => { b.release(); await settle(); };
  return { m, b, held: () => m.heldSurveyStore.get(), answerAll };
}

test('one hold per change of the record or keyway table; the newest record wins; other edits hold nothing', async () => {
  const { m, b, held, answerAll } = await setUp();
  assert.deepEqual(b.sent('survey_held').map(([doc, p]) => [doc, p.survey.keys.length]), [['unsaved project', 2]]);
  assert.equal(held().busy, true);
  m.edit('Add B', withKeys('GM', 'A', 'B'));
  m.edit('Add C', withKeys('GM', 'A', 'B', 'C'));
  await settle();
  assert.equal(b.sent('survey_held').length, 1, 'changes made while a record is read wait for it');
  await answerAll();
  assert.equal(held().summary, null, 'the answer for an older record is never shown');
  await answerAll();
  assert.deepEqual(b.sent('survey_held').slice(1).map(([, p]) => p.survey.keys.length), [4], 'only the newest waiting one is sent');
  assert.deepEqual([held().summary.keys, held().busy, held().of === m.current().survey], [4, false, true]);

  m.edit('Notes', (p) => ({ ...p, notes: 'new' }));
  await settle();
  assert.equal(b.sent('survey_held').length, 2, 'an edit outside the record holds nothing');
  m.appStore.set({ keyways: {} });
  await answerAll();
  assert.equal(b.sent('survey_held').length, 3, 'a new keyway table holds the record again');
  assert.equal(held().summary.handle, 's3');
});

test('a record the back end cannot read: its error for that record, no summary', async () => {
  const { m, held, answerAll } = await setUp();
  m.edit('Bad', withKeys('GM', 'bad'));
  await answerAll();
  await answerAll();
  assert.deepEqual([held().summary, held().error, held().of === m.current().survey], [null, 'ValueError: key 2 (A) has no bitting', true]);
  assert.equal(await m.heldSurveyFor(m.current().survey), null);
});

test('a project without a record holds nothing and lets the last record go', async () => {
  const { m, b, held, answerAll } = await setUp();
  await answerAll();
  m.openDocument({ name: 'Designed', system: {} }, false);
  await settle();
  assert.deepEqual([b.sent('survey_held').length, held().summary, held().busy], [1, null, false]);
});

test('a record let go is held again once, and the windows waiting for it read under the new handle', async () => {
  const { m, b, held, answerAll } = await setUp();
  await answerAll();
  const keys = m.surveyKeyWindows({ pageSize: 10 });
  const locks = m.surveyLockWindows({ pageSize: 10 });
  for (const w of [keys, locks]) { m.showHeldSurvey(w, m.filterQuery('  ')); w.row(0); }
  b.forgetAll();
  await settle();
  await answerAll();
  assert.equal(b.sent('survey_held').length, 2, 'two refused windows hold the record again once');
  await answerAll();
  assert.equal(held().summary.handle, 's2');
  for (const w of [keys, locks]) m.showHeldSurvey(w, {});
  await settle();
  await answerAll();
  assert.deepEqual([keys.row(1)?.tag, locks.row(0)?.tag], ['A@s2', 'GM@s2']);
  assert.deepEqual(b.sent('survey_held_keys').map(([h, q]) => [h, q.filter]), [['s1', undefined], ['s2', undefined]],
    'a blank filter box filters nothing');
});
