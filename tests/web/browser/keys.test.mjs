// The player's keys, and the keys that reach the program.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {base, downloaded, newPlayerPage, pngSize, seekAndWait, showParts, state, waitForState, useBrowser} from './helpers.mjs';

useBrowser();

describe('the keys', () => {
  // Each player key and where it goes from facets paused at 30 s: a seek on the show's time
  // line (crossing parts), or the start of a part.
  const cases = [
    {key: 'ArrowRight', by: 5},
    {key: 'ArrowLeft', by: -5},
    {key: 'ArrowUp', by: 60},
    {key: 'ArrowDown', by: -60},
    {key: 'l', by: 10},
    {key: 'j', by: -10},
    {key: 'L', by: 10},  // a letter with Shift too
    {key: '0', fraction: 0},
    {key: '5', fraction: 0.5},
    {key: 'End', part: 'epilogue', seconds: 40},  // the credits' last moment, standing
    {key: 'n', part: 'marbles', seconds: 0},
    {key: 'PageDown', part: 'marbles', seconds: 0},
    {key: 'b', part: 'curtain', seconds: 0},
    {key: 'PageUp', part: 'curtain', seconds: 0},
    {key: 'r', part: 'facets', seconds: 0},
    {key: 'Home', part: 'facets', seconds: 0},
  ];
  // The part and the time in it of a moment of the show, as the page counts them.
  const partAt = (parts, t) => {
    const at = Math.max(0, t);
    const part = parts.find((p) => at < p.start + (p.length ?? 40)) ?? parts.at(-1);
    return {part: part.name, seconds: at - part.start};
  };
  test('seek, skip and restart keys', {timeout: 240_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/`);
      await page.waitForFunction(() => window.retrace.parts.length === 5);
      const parts = showParts();
      const facets = parts.find((p) => p.name === 'facets');
      const length = parts.at(-1).start + 40;
      for (const {key, by, fraction, ...where} of cases) {
        const {part, seconds} = by !== undefined ? partAt(parts, facets.start + 30 + by)
          : fraction !== undefined ? partAt(parts, length * fraction) : where;
        await seekAndWait(page, facets.start + 30);
        await page.keyboard.press(key);
        await page.waitForFunction(({part, seconds}) => window.retrace.part === part && window.retrace.state === 'paused' &&
                                   Math.abs(window.retrace.partTime - seconds) < 0.05, {part, seconds}, {timeout: 60_000})
          .catch(async () => assert.fail(`${key}: ${JSON.stringify(await page.evaluate(() => [window.retrace.part, window.retrace.partTime, window.retrace.state]))}`));
      }
      // Help on F1 and ?; full screen on F; screenshot on S.
      for (const key of ['F1', '?']) {
        await page.keyboard.press(key);
        assert.equal(await page.isVisible('#help'), true, key);
        await page.keyboard.press(key);
        assert.equal(await page.isVisible('#help'), false, key);
      }
      for (const [on, off] of [['f', 'f'], ['Alt+Enter', 'Alt+Enter'], ['F11', 'Escape']]) {
        await page.keyboard.press(on);
        await page.waitForFunction(() => document.fullscreenElement?.id === 'player');
        await page.keyboard.press(off);
        await page.waitForFunction(() => document.fullscreenElement === null);
      }
      // Escape closes what is open first, and only then leaves full screen.
      await page.keyboard.press('f');
      await page.waitForFunction(() => document.fullscreenElement?.id === 'player');
      await page.keyboard.press('F1');
      await page.keyboard.press('i');
      await page.keyboard.press('Escape');
      assert.deepEqual(await page.evaluate(() => [document.getElementById('help').hidden, document.getElementById('info').hidden,
                                                  document.fullscreenElement?.id]), [true, true, 'player']);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => document.fullscreenElement === null);
      // A double click on the picture is full screen, and leaves the show as it was.
      const before = await state(page);
      await page.dblclick('#stage', {position: {x: 550, y: 300}});
      await page.waitForFunction(() => document.fullscreenElement?.id === 'player');
      assert.equal(await state(page), before);
      await page.keyboard.press('f');
      await page.waitForFunction(() => document.fullscreenElement === null);
      await seekAndWait(page, facets.start + 30);
      const shot = await downloaded(page, () => page.keyboard.press('s'));
      assert.deepEqual(pngSize(shot.bytes), {width: 320, height: 240});
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('Space, K and a click pause and resume; Enter during the credits ends them', {timeout: 120_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/#epilogue@2`);
      await waitForState(page, 'playing', 60_000);
      const presses = [
        ['Space', () => page.keyboard.press('Space')],
        ['K', () => page.keyboard.press('k')],
        ['a click', () => page.mouse.click(550, 300)],
      ];
      for (const [what, press] of presses) {
        for (const wanted of ['paused', 'playing']) {
          await press();
          await waitForState(page, wanted, 10_000).catch(() => assert.fail(`${what} did not make it ${wanted}`));
          await page.waitForTimeout(600);  // two clicks further apart than a double click
        }
      }
      assert.equal(await page.evaluate(() => window.retrace.part), 'epilogue', 'a pause key ended the credits');
      // The help says where the other keys go.
      assert.match(await page.textContent('#help-other'), /^Every other key goes to the program \(Enter ends the credits\)\.$/);
      await page.keyboard.press('Enter');
      await waitForState(page, 'done', 10_000);
      assert.equal(await page.evaluate(() => window.retrace.exitStatus), 0);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('[ and ] and the speed control go through 1/4 to 4 times; the title says so', {timeout: 60_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/#nebula@2&paused`);
      await waitForState(page, 'paused', 60_000);
      const speeds = [];
      for (const key of ['[', '[', '[', ']', ']', ']', ']', ']', ']']) {
        await page.keyboard.press(key);
        speeds.push(await page.evaluate(() => window.retrace.speed));
      }
      assert.deepEqual(speeds, [0.5, 0.25, 0.25, 0.5, 1, 2, 4, 4, 4]);
      assert.equal(await page.title(), 'Retrace: nebula (4/5), paused, 4x');
      await page.selectOption('#speed', '0.5');
      assert.equal(await page.evaluate(() => window.retrace.speed), 0.5);
      assert.equal(await page.title(), 'Retrace: nebula (4/5), paused, 1/2x');
      await page.keyboard.press(']');
      assert.equal(await page.inputValue('#speed'), '1');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('player keys stay with the player, other keys reach the program', {timeout: 120_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/#epilogue@2`);
      await waitForState(page, 'playing', 60_000);
      for (const key of ['i', 'i', 'ArrowRight', 'F1', 'F1', 'Pause', 'Pause']) await page.keyboard.press(key);
      await page.waitForTimeout(500);
      assert.equal(await page.evaluate(() => window.retrace.part), 'epilogue', 'a player key ended the credits');
      await waitForState(page, 'playing');
      await page.keyboard.press('x');
      await waitForState(page, 'done', 10_000);
      assert.equal(await page.evaluate(() => window.retrace.exitStatus), 0);
      assert.equal(await page.title(), 'Retrace: the end');
      assert.equal(await page.$$eval('#parts [aria-current]', (list) => list.length), 0, 'a part stays highlighted');
      assert.equal(await page.isVisible('#big-play'), true);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});
