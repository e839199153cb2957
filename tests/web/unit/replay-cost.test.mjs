// How far apart a part's snapshots lie: as far as the viewer's thread replays in its budget,
// measured beside the snapshot maker's thread.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {ReplayCosts, kAssumedSlowdown, kReplayBudgetMs, spacingFor} from '../../../web/replay-cost.js';
import {kTicksPerSecond} from '../../../web/timing.js';

const S = kTicksPerSecond;

describe('replay costs', () => {
  test('the spacing is the budget\'s worth of replay, within its bounds', () => {
    for (const [msPerSecond, seconds] of [[kReplayBudgetMs / 4, 4], [1e6, 0.25], [1e-6, 10]]) {
      assert.equal(spacingFor(msPerSecond / S), seconds * S, `${msPerSecond} ms a second`);
    }
  });

  test('the viewer\'s thread is as slow as measured beside the maker\'s, never faster', () => {
    const table = [
      ['nothing measured', [], kAssumedSlowdown],
      ['only one side measured', [['viewer', 'a:own', S, 30], ['maker', 'b:own', S, 10]], kAssumedSlowdown],
      ['measured on both', [['viewer', 'a:own', S, 30], ['maker', 'a:own', S, 10]], 3],
      ['a faster viewer counts as as fast', [['viewer', 'a:own', S, 10], ['maker', 'a:own', S, 20]], 1],
      ['the median of the parts', [['viewer', 'a:own', S, 20], ['maker', 'a:own', S, 10], ['viewer', 'b:own', S, 90],
                                   ['maker', 'b:own', S, 10], ['viewer', 'c:own', S, 50], ['maker', 'c:own', S, 10]], 5],
      ['too short a stretch says nothing', [['viewer', 'a:own', S, 1], ['maker', 'a:own', S, 1]], kAssumedSlowdown],
    ];
    for (const [what, notes, slowdown] of table) {
      const costs = new ReplayCosts();
      for (const [thread, ...rest] of notes) costs.note(thread, ...rest);
      assert.ok(Math.abs(costs.slowdown() - slowdown) < 1e-9, `${what}: ${costs.slowdown()}`);
    }
  });

  test('a part\'s spacing: the maker\'s cost scaled, or the viewer\'s own when dearer', () => {
    const costs = new ReplayCosts();
    const B = kReplayBudgetMs;
    assert.equal(costs.spacing('a:own', 'unknown'), 'unknown');
    costs.note('maker', 'a:own', 4 * S, B / 4);  // B/16 ms a second, 4 times slower on the viewer's
    assert.equal(costs.spacing('a:own'), 4 * S);
    costs.note('maker', 'b:own', S, B / 4);
    costs.note('viewer', 'b:own', S, 2 * B);  // now the viewer is known to be 8 times slower
    assert.equal(costs.spacing('a:own'), 2 * S);
    costs.note('viewer', 'a:own', S, B);  // and slower still on a
    assert.equal(costs.spacing('a:own'), S);
    costs.note('viewer', 'a:own', S, 2 * B);  // held up by the page: the cheapest stretch stands
    assert.equal(costs.spacing('a:own'), S);
    costs.forget('a');
    assert.deepEqual([...costs.maker.keys(), ...costs.viewer.keys()], ['b:own', 'b:own']);
  });
});
