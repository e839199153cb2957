// Pacing and fitting: the refreshes' arithmetic and the whole scale of the picture.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {Pacing, kLongGapMs} from '../../../web/pacing.js';
import {fitPicture, fitScale} from '../../../web/fitting.js';

describe('pacing', () => {
  test('refresh periods since the last refresh: missed ones count, a long gap or a step back does not', () => {
    const pacing = new Pacing();
    const period = pacing.period;
    const steps = [0, period, 2 * period, 4 * period, kLongGapMs + 1, 0.4 * period, -5]
      .reduce((list, delta) => [...list, {delta, ts: (list.at(-1)?.ts ?? 1000) + delta}], [])
      .map(({ts}) => pacing.advance(ts));
    assert.deepEqual(steps, [0, 1, 2, 4, 0, 1, 0]);
  });

  test('the period follows the display, and jitter moves it only a little', () => {
    const pacing = new Pacing();
    let ts = 0;
    pacing.advance(ts);
    for (let i = 0; i < 400; ++i) pacing.advance(ts += 1000 / 75);
    assert.ok(Math.abs(pacing.period - 1000 / 75) < 0.01, `${pacing.period}`);
    const before = pacing.period;
    pacing.advance(ts += 1000 / 75 + 3);
    assert.ok(Math.abs(pacing.period - before) < 0.1);
  });

  test('after a start two refreshes settle; then repeats and skips are counted', () => {
    const pacing = new Pacing();
    pacing.reset();
    pacing.painted = 10;
    assert.equal(pacing.count(9), false);
    assert.equal(pacing.count(9), false);
    for (const [before, painted] of [[10, 10], [10, 11], [11, 14], [14, 14]]) {
      pacing.painted = painted;
      assert.equal(pacing.count(before), true);
    }
    assert.deepEqual({refreshes: pacing.refreshes, repeats: pacing.repeats, skips: pacing.skips},
                     {refreshes: 4, repeats: 2, skips: 2});
    pacing.reset();
    assert.deepEqual({refreshes: pacing.refreshes, repeats: pacing.repeats, skips: pacing.skips, lastTs: pacing.lastTs},
                     {refreshes: 0, repeats: 0, skips: 0, lastTs: null});
  });
});

describe('fitting', () => {
  test('the largest whole scale that fits, centred on whole device pixels', () => {
    for (const [room, ratio, expected] of [
      [{width: 1280, height: 800}, 1, {scale: 3, x: 160, y: 40}],
      [{width: 844, height: 390}, 3, {scale: 4, x: 626, y: 105}],
      [{width: 390, height: 300}, 3, {scale: 3, x: 105, y: 90}],
      [{width: 100, height: 50}, 1, {scale: 1, x: -110, y: -95}],  // never below 1
      [{width: 641, height: 481}, 1, {scale: 2, x: 0, y: 0}],
      [{width: 639.9, height: 1000}, 1.5, {scale: 2, x: 159, y: 510}],
    ]) assert.deepEqual(fitScale(room, ratio), expected, JSON.stringify(room) + ` x${ratio}`);
  });

  test('fill: the largest 4:3 picture the room holds, never below the whole scale', () => {
    for (const [room, ratio, expected] of [
      [{width: 1000, height: 400}, 1, {width: 533, height: 400, x: 233, y: 0}],   // wide: the height
      [{width: 390, height: 844}, 3, {width: 1170, height: 878, x: 0, y: 827}],   // a phone upright: the width
      [{width: 1280, height: 960}, 1, {width: 1280, height: 960, x: 0, y: 0}],    // exactly 4:3 (a whole scale)
      [{width: 200, height: 100}, 1, {width: 320, height: 240, x: -60, y: -70}],  // too small: the whole scale's 1
    ]) assert.deepEqual(fitPicture(room, ratio, true), expected, JSON.stringify(room) + ` x${ratio}`);
    assert.deepEqual(fitPicture({width: 1000, height: 400}, 1, false), {width: 320, height: 240, x: 340, y: 80});
  });
});
