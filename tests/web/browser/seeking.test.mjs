// Seeks, links to a moment and steps show the native run's frames of that moment.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {assertSameLog, base, nativeLineAt, nativeLineOfRetrace, nativeRun, newPlayerPage, seekAndWait, showParts, state, waitForState, useBrowser} from './helpers.mjs';

useBrowser();

describe('seeking is exact', () => {
  // Moments of every part, in the part's own seconds: the frame after the seek must be the
  // native run's frame of that moment (none, before a part's first frame); a backward seek and
  // a forward one in the same part too.
  const moments = [
    ['curtain', 3.0], ['curtain', 10.25], ['facets', 40.5], ['facets', 12.0], ['facets', 81.9],
    ['marbles', 45.0], ['marbles', 0.5], ['marbles', 12.34], ['nebula', 7.77], ['nebula', 18.5], ['epilogue', 20.0],
  ];
  test('a table of moments shows the native frames', {timeout: 300_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/`);
      await page.waitForFunction(() => window.retrace.parts.length === 5);
      const parts = showParts();
      for (const [program, seconds] of moments) {
        const part = parts.find((p) => p.name === program);
        const shown = await seekAndWait(page, part.start + seconds);
        assert.equal(shown.part, program, `${program}@${seconds}`);
        assert.equal(shown.line, nativeLineAt(program, seconds), `${program}@${seconds}`);
        assert.equal(await state(page), 'paused');
      }
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a link to a moment starts there and plays on with the native frames', {timeout: 120_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/#marbles@20.5`);
      await page.waitForFunction(() => window.seekedFrames.length > 0, null, {timeout: 60_000});
      const first = (await page.evaluate(() => window.seekedFrames))[0];
      assert.equal(first.line, nativeLineAt('marbles', 20.5));
      await waitForState(page, 'playing');
      assert.equal(await page.title(), 'Retrace: marbles (3/5)');
      await page.waitForTimeout(1500);
      const later = await page.evaluate(() => window.retrace.frame);
      assert.ok(later.retrace > first.retrace + 30, 'it did not play on');
      assert.equal(later.line, nativeLineOfRetrace('marbles', later.retrace));
      // The address follows the show.
      await page.waitForFunction(() => /^#marbles@2[12](\.\d)?$/.test(location.hash), null, {timeout: 5000});
      await page.keyboard.press('p');
      await waitForState(page, 'paused');
      assert.equal(await page.title(), 'Retrace: marbles (3/5), paused');
      const link = await page.evaluate(() => window.retrace.link);
      assert.match(link, /#marbles@2\d(\.\d)?$/);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a seek resumed from a snapshot plays on to the native frame log, line for line', {timeout: 120_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/`);
      await page.waitForFunction(() => window.retrace.parts.length === 5);
      // The page keeps nebula every 5 s once it has run through it unseen.
      await page.waitForFunction(() => window.retrace.snapshots.nebula >= 3, null, {timeout: 60_000});
      const nebula = showParts().find((p) => p.name === 'nebula');
      for (const seconds of [16.2, 10.05]) {
        const shown = await seekAndWait(page, nebula.start + seconds);
        assert.equal(shown.line, nativeLineAt('nebula', seconds), `nebula@${seconds}`);
      }
      await seekAndWait(page, nebula.start + 15);
      await page.evaluate(() => window.retrace.play());
      await page.waitForFunction(() => window.retrace.frameLogs.nebula !== undefined, null, {timeout: 30_000});
      assertSameLog(await page.evaluate(() => window.retrace.frameLogs.nebula), nativeRun('nebula').frameLog, 'nebula');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('steps go one frame on and back', {timeout: 120_000}, async () => {
    const {context, page} = await newPlayerPage();
    try {
      await page.goto(`${base}/`);
      await page.waitForFunction(() => window.retrace.parts.length === 5);
      const start = showParts().find((p) => p.name === 'facets').start;
      const at = await seekAndWait(page, start + 30);
      await page.click('#step');
      await page.waitForFunction((r) => window.retrace.frame?.retrace === r + 1, at.retrace);
      await page.keyboard.press('.');
      await page.waitForFunction((r) => window.retrace.frame?.retrace === r + 2, at.retrace);
      assert.equal(await page.evaluate(() => window.retrace.frame.line), nativeLineOfRetrace('facets', at.retrace + 2));
      await page.keyboard.press(',');
      await page.waitForFunction((r) => window.retrace.frame?.retrace === r + 1 && window.retrace.state === 'paused',
                                 at.retrace, {timeout: 30_000});
      assert.equal(await page.evaluate(() => window.retrace.frame.line), nativeLineOfRetrace('facets', at.retrace + 1));
      await page.click('#step-back');
      await page.waitForFunction((r) => window.retrace.frame?.retrace === r && window.retrace.state === 'paused',
                                 at.retrace, {timeout: 30_000});
      assert.equal(await page.evaluate(() => window.retrace.frame.line), at.line);
    } finally {
      await context.close();
    }
  });
});
