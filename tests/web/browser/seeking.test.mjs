// Seeks, links to a moment and steps show the native run's frames of that moment.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {assertSameLog, base, kTicksPerSecond, nativeLineAt, nativeLineOfRetrace, nativeRun, newPlayerPage, seekAndWait, showParts, state, waitForState, useBrowser} from './helpers.mjs';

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
      await page.waitForFunction(() => /^#marbles@0:2[12]\.\d{1,3}$/.test(location.hash), null, {timeout: 5000});
      await page.keyboard.press('p');
      await waitForState(page, 'paused');
      assert.equal(await page.title(), 'Retrace: marbles (3/5), paused');
      const link = await page.evaluate(() => window.retrace.link);
      assert.match(link, /#marbles@0:2\d\.\d{1,3}&paused$/);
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

  // Presses `key` and gives the frame its seek shows.
  async function seekByKey(page, key) {
    const seen = await page.evaluate(() => window.seekedFrames.length);
    await page.keyboard.press(key);
    await page.waitForFunction((n) => window.seekedFrames.length > n, seen, {timeout: 60_000});
    return page.evaluate(() => window.seekedFrames.at(-1));
  }
  // The line after `line` in the native frame log of `program`.
  const nextNativeLine = (program, line) => {
    const lines = nativeRun(program).frameLog.trim().split('\n');
    return lines[lines.indexOf(line) + 1];
  };

  test('Right, Left, Right, Left while paused show the same two frames each time', {timeout: 180_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/`);
      await page.waitForFunction(() => window.retrace.parts.length === 5);
      const start = showParts().find((p) => p.name === 'facets').start;
      const first = await seekAndWait(page, start + 12.9);
      assert.equal(first.line, nativeLineAt('facets', 12.9));
      const shown = [];
      for (let i = 0; i < 3; ++i) {
        for (const key of ['ArrowRight', 'ArrowLeft']) shown.push((await seekByKey(page, key)).line);
      }
      const right = nativeLineAt('facets', 17.9);
      assert.deepEqual(shown, [right, first.line, right, first.line, right, first.line]);
      // And it stays there.
      await page.waitForTimeout(1000);
      assert.equal(await page.evaluate(() => window.retrace.frame.line), first.line);
      assert.equal(await state(page), 'paused');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('. after a seek shows the next frame of the one sought, wherever in its span the moment lies', {timeout: 120_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/`);
      await page.waitForFunction(() => window.retrace.parts.length === 5);
      const start = showParts().find((p) => p.name === 'facets').start;
      // Moments early, in the middle and late in a retrace period (the frame of the period
      // before is the one displayed until 35 lines into it).
      for (const ticks of [774 * 420000 + 1000, 774 * 420000 + 200000, 774 * 420000 + 419000]) {
        const seconds = ticks / kTicksPerSecond;
        const sought = await seekAndWait(page, start + seconds);
        assert.equal(sought.line, nativeLineAt('facets', seconds), `at ${ticks} ticks`);
        await page.keyboard.press('.');
        await page.waitForFunction((line) => window.retrace.frame?.line !== line, sought.line, {timeout: 30_000});
        assert.equal(await page.evaluate(() => window.retrace.frame.line), nextNativeLine('facets', sought.line), `. after ${ticks} ticks`);
      }
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a link made while paused opens on the same frame, paused, in a fresh browser context', {timeout: 180_000}, async () => {
    const made = await newPlayerPage();
    let link;
    let frame;
    try {
      await made.page.goto(`${base}/#facets@21.2`);  // a link as the page wrote them before: it plays
      await waitForState(made.page, 'playing', 60_000);
      await made.page.waitForTimeout(1200);
      await made.page.keyboard.press('Space');
      await waitForState(made.page, 'paused');
      await made.page.waitForTimeout(300);
      [link, frame] = await made.page.evaluate(() => [window.retrace.link, window.retrace.frame.line]);
      assert.match(link, /#facets@0:2\d\.\d{1,3}&paused$/);
      assert.equal(await made.page.evaluate(() => location.href), link, 'the address bar holds the link too');
      assert.deepEqual(made.problems, []);
    } finally {
      await made.context.close();
    }
    const opened = await newPlayerPage();
    try {
      await opened.page.goto(link);
      await opened.page.waitForFunction(() => window.seekedFrames.length > 0, null, {timeout: 60_000});
      assert.equal((await opened.page.evaluate(() => window.seekedFrames))[0].line, frame);
      await waitForState(opened.page, 'paused');
      await opened.page.waitForTimeout(1000);
      assert.equal(await opened.page.evaluate(() => window.retrace.frame.line), frame, 'it did not stay on the frame');
      assert.equal(await opened.page.evaluate(() => window.retrace.link), link);
      assert.deepEqual(opened.problems, []);
    } finally {
      await opened.context.close();
    }
  });
});
