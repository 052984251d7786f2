// The page's edits of a recorded system as the back end reads them: an accepted expansion gives a
// record the back end reads whole, with nothing missing and no key turning a lock not meant for it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { load } from './load.mjs';
import { bridge, runBridge, workFolder } from '../ui/harness.mjs';
import { SC1_PROJECT } from '../ui/survey_fixture.mjs';

const S = await load('state/survey.ts');

/** Why the back end cannot answer here: not built, or built without the survey operations. */
function noSurveyOps() {
  if (!existsSync(bridge)) return `no ${bridge}`;
  const work = workFolder('survey-ops');
  try {
    let answers;
    try { answers = runBridge(join(work, 'data'), [['survey_expand', [SC1_PROJECT, { under: 'A', count: 1 }]], ['survey_build', [SC1_PROJECT]]]); } catch { answers = []; }
    return answers.length < 2 || answers.some((a) => !a || /no operation/.test(String(a.error))) ? 'the runner has no survey operations' : false;
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

/** SC1 with Store A's pin stacks recorded as found: its last chamber also holds depths 7 and 9, so
 *  new keys under A that vary only there can turn it too. */
const STORE_A_WIDE = {
  ...SC1_PROJECT,
  survey: {
    ...SC1_PROJECT.survey,
    locks: SC1_PROJECT.survey.locks.map((l) => (l.label === 'Store A' ? { ...l, chambers: S.readStacks('3+2, 5, 5, 6, 2+5+2', 5) } : l)),
  },
};

test('an accepted expansion is a record the back end reads whole and audits sound', { skip: noSurveyOps() }, () => {
  const work = workFolder('survey-accept');
  try {
    const ask = (requests) => runBridge(join(work, 'data'), requests);
    // [project, what is asked, keys and locks of the record accepted, keys Store A then lists]
    const cases = [
      [SC1_PROJECT, { under: 'A', count: 4 }, 12, 11, ['A', 'GM']],
      [SC1_PROJECT, { under: 'GM', count: 2, master: true, tag: 'C' }, 11, 9, ['A', 'GM']],
      [STORE_A_WIDE, { under: 'A', count: 2, also: ['Store A'] }, 10, 9, ['A', 'GM', 'A4', 'A5']],
    ];
    const answers = ask(cases.map(([project, request]) => ['survey_expand', [project, request]]));
    cases.forEach(([project, request, keys, locks, storeA], i) => {
      const answer = answers[i];
      assert.equal(answer.refused, null, JSON.stringify(answer));
      const accepted = S.withExpansion(project, answer, request.also ?? []);
      const [built, audit] = ask([['survey_build', [accepted]], ['survey_audit', [accepted]]]);
      assert.equal(built.error, undefined, built.error);
      assert.equal(built.keys.length, keys);
      assert.equal(built.locks.length, locks);
      assert.deepEqual(built.incomplete, []);
      assert.deepEqual(built.locks.flatMap((l) => l.fails), [], 'every key a lock lists turns it');
      assert.deepEqual(S.surveyOf(accepted).locks.find((l) => l.label === 'Store A').keys, storeA);
      assert.equal(audit.interchange, 0);
    });
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});
