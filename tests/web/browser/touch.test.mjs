// Phones, tablets and fingers; and the keyboard's focus.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {base, browser, kPhone, newPlayerPage, screenshotPath, showParts, showTimeOf, state, waitForState, useBrowser} from './helpers.mjs';

useBrowser();

describe('phones and tablets', () => {
  const screens = [
    {name: 'portrait', viewport: {width: 390, height: 844}},
    {name: 'landscape', viewport: {width: 844, height: 340}},
  ];
  for (const {name, viewport} of screens) {
    test(`${name} ${viewport.width} x ${viewport.height}: no overflow, 44 px targets`, {timeout: 60_000}, async () => {
      const {context, page, problems} = await newPlayerPage({viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
      try {
        await page.goto(`${base}/#nebula@3`);
        await waitForState(page, 'playing', 60_000);
        await page.evaluate(() => window.retrace.pause());
        await waitForState(page, 'paused');
        const layout = await page.evaluate(() => {
          const player = document.getElementById('player').getBoundingClientRect();
          const small = [];
          for (const element of document.querySelectorAll('button, input')) {
            const box = element.getBoundingClientRect();
            if (box.width === 0 || getComputedStyle(element).visibility === 'hidden') continue;
            if (box.width < 44 || box.height < 44) small.push(`${element.id || element.textContent} ${box.width}x${box.height}`);
          }
          const outside = [];
          for (const element of document.querySelectorAll('#player *')) {
            const box = element.getBoundingClientRect();
            if (box.width === 0) continue;
            if (box.left < -0.5 || box.right > innerWidth + 0.5 || box.top < -0.5 || box.bottom > player.bottom + 0.5) {
              outside.push(element.id || element.className || element.tagName);
            }
          }
          return {scrollWidth: document.documentElement.scrollWidth, innerWidth, innerHeight,
                  playerHeight: player.height, small, outside,
                  canvas: document.getElementById('screen').getBoundingClientRect().width * devicePixelRatio};
        });
        assert.ok(layout.scrollWidth <= layout.innerWidth, `page ${layout.scrollWidth} px wide in ${layout.innerWidth}`);
        assert.ok(layout.playerHeight <= layout.innerHeight + 0.5, `player ${layout.playerHeight} px in ${layout.innerHeight}`);
        assert.deepEqual(layout.small, [], 'targets under 44 px');
        assert.deepEqual(layout.outside, [], 'controls outside the screen');
        // Layout keeps CSS pixels in 1/64ths: a whole scale may be off by a hair.
        assert.ok(Math.abs(layout.canvas / 320 - Math.round(layout.canvas / 320)) < 0.01, `canvas ${layout.canvas} px`);
        await page.screenshot({path: screenshotPath.replace(/\.png$/, `-${name}.png`)});
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    });
  }

  test('a tap shows hidden controls, and pauses and resumes when they are seen; next part ends the credits', {timeout: 60_000}, async () => {
    const {context, page, problems} = await newPlayerPage({viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true});
    try {
      await page.goto(`${base}/#epilogue@1`);
      await waitForState(page, 'playing', 60_000);
      const idle = () => page.evaluate(() => document.getElementById('player').classList.contains('idle'));
      // Hidden: a tap shows them, and is neither a pause nor a key.
      await page.evaluate(() => document.getElementById('player').classList.add('idle'));
      await page.tap('#stage', {position: {x: 195, y: 300}});
      assert.equal(await idle(), false);
      await page.waitForTimeout(400);  // past a double tap
      assert.equal(await state(page), 'playing', 'a tap on hidden controls paused');
      // Seen: a tap pauses, another resumes.
      for (const wanted of ['paused', 'playing']) {
        await page.tap('#stage', {position: {x: 195, y: 300}});
        await waitForState(page, wanted, 10_000);
        await page.waitForTimeout(400);
      }
      assert.equal(await page.evaluate(() => window.retrace.part), 'epilogue', 'a tap ended the credits');
      await page.evaluate(() => document.getElementById('player').classList.remove('idle'));
      await page.tap('#next');
      await waitForState(page, 'done', 10_000);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a sideways swipe over the stage, the black around the picture or the hidden bar keeps the page', {timeout: 60_000}, async () => {
    const {context, page, problems} = await newPlayerPage({viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true});
    try {
      await page.goto(`${base}/index.html?before`);  // a page to go back to
      await page.goto(`${base}/#nebula@2`);
      await waitForState(page, 'playing', 60_000);
      const address = page.url();
      const cdp = await context.newCDPSession(page);
      const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
        type, touchPoints: type === 'touchEnd' ? [] : [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}]});
      const bar = await page.evaluate(() => document.getElementById('seek').getBoundingClientRect().top + 10);
      // On the picture, on the black above it, and over the hidden seek bar; each way.
      for (const y of [420, 120, bar]) {
        for (const [from, to] of [[20, 370], [370, 20]]) {
          await page.evaluate(() => document.getElementById('player').classList.add('idle'));
          await touch('touchStart', from, y);
          for (let i = 1; i <= 10; ++i) {
            await touch('touchMove', from + ((to - from) * i) / 10, y);
            await page.waitForTimeout(16);
          }
          await touch('touchEnd');
          await page.waitForTimeout(300);
          assert.equal(page.url().split('#')[0], address.split('#')[0], `a swipe at ${y} left the page`);
          assert.equal(await page.evaluate(() => window.scrollX), 0, `a swipe at ${y} moved the page sideways`);
          assert.equal(await state(page), 'playing', `a swipe at ${y} was a tap`);
        }
      }
      assert.equal(await page.evaluate(() => window.retrace.part), 'nebula');
      // What keeps it: no sideways pan on the player, and no overscroll to go back by.
      const styles = await page.evaluate(() => ['player', 'stage', 'seek-wrap'].map((id) => getComputedStyle(document.getElementById(id)).touchAction)
        .concat([getComputedStyle(document.documentElement).overscrollBehaviorX, getComputedStyle(document.body).overscrollBehaviorX]));
      assert.deepEqual(styles, ['pan-y', 'pan-y', 'none', 'none', 'none']);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('full screen, where the browser refuses it, fills the window and keeps the way back', {timeout: 60_000}, async () => {
    const {context, page} = await newPlayerPage({viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true});
    try {
      await page.addInitScript(() => { Element.prototype.requestFullscreen = undefined; });
      await page.goto(`${base}/#nebula@2`);
      await waitForState(page, 'playing', 60_000);
      await page.tap('#stage', {position: {x: 195, y: 300}});  // show the controls
      await page.evaluate(() => document.getElementById('player').classList.remove('idle'));
      await page.tap('#fullscreen');
      assert.equal(await page.evaluate(() => document.getElementById('player').classList.contains('filled')), true);
      const box = await page.evaluate(() => document.getElementById('player').getBoundingClientRect().toJSON());
      assert.deepEqual([box.width, box.height], [390, 844]);
      await page.evaluate(() => document.getElementById('player').classList.add('idle'));
      assert.equal(await page.isVisible('#leave-fullscreen'), true);
      await page.tap('#leave-fullscreen');
      assert.equal(await page.evaluate(() => document.getElementById('player').classList.contains('filled')), false);
    } finally {
      await context.close();
    }
  });
});

describe('fingers and keyboards', () => {
  test('a finger drags the seek bar to its target, previewed on the way; a double tap seeks 5 s', {timeout: 120_000}, async () => {
    const {context, page, problems} = await newPlayerPage(kPhone);
    try {
      await page.goto(`${base}/#facets@10`);
      await waitForState(page, 'playing', 60_000);
      const bar = await page.evaluate(() => {
        const box = document.getElementById('seek').getBoundingClientRect();
        return {left: box.left, width: box.width, y: box.top + box.height / 2, max: Number(document.getElementById('seek').max)};
      });
      const xOf = (seconds) => bar.left + (bar.width * seconds) / bar.max;
      const from = await page.evaluate(() => window.retrace.time);
      const target = 121;
      const cdp = await context.newCDPSession(page);
      const touch = (type, x) => cdp.send('Input.dispatchTouchEvent', {
        type, touchPoints: type === 'touchEnd' ? [] : [{x, y: bar.y, id: 1, radiusX: 4, radiusY: 4, force: 1}]});
      await touch('touchStart', xOf(from));
      for (let i = 1; i <= 12; ++i) {
        await touch('touchMove', xOf(from + ((target - from) * i) / 12));
        await page.waitForTimeout(60);  // the show plays on meanwhile: it must not move the bar
      }
      await page.waitForTimeout(400);
      const during = await page.evaluate(() => ({
        value: Number(document.getElementById('seek').value), time: document.getElementById('time').textContent,
        preview: document.getElementById('seek-preview').hidden ? null : document.getElementById('seek-preview').textContent,
      }));
      assert.ok(Math.abs(during.value - target) < 1, `the bar shows ${during.value} during the drag`);
      assert.match(during.time, /^2:0[01]\.\d \//, 'the time label shows the target');
      const {index, seconds} = (() => {
        const parts = showParts();
        const part = parts.find((p) => target < p.start + (p.length ?? 40));
        return {index: parts.indexOf(part), seconds: target - part.start};
      })();
      const minutesAndSeconds = `${Math.floor(seconds / 60)}:${String(Math.floor(seconds % 60)).padStart(2, '0')}`;
      assert.match(during.preview ?? '', new RegExp(`^${showParts()[index].name} ${minutesAndSeconds}\\.\\d$`), 'the part and its time');
      const seeked = page.evaluate(() => new Promise((resolve) => {
        window.retrace.addEventListener('seeked', (event) => resolve(event.detail), {once: true});
      }));
      await touch('touchEnd');
      const landed = showTimeOf(await seeked);
      assert.ok(Math.abs(landed - target) < 1, `landed at ${landed} s for ${target} s`);

      // Two quick taps on the picture's right third: 5 s on; on its left: 5 s back.
      for (const [side, by] of [[0.85, 5], [0.15, -5]]) {
        await page.evaluate(() => window.retrace.pause());
        await waitForState(page, 'paused');
        const before = await page.evaluate(() => window.retrace.time);
        const next = page.evaluate(() => new Promise((resolve) => {
          window.retrace.addEventListener('seeked', (event) => resolve(event.detail), {once: true});
        }));
        const point = {x: 390 * side, y: 300};
        await page.touchscreen.tap(point.x, point.y);
        await page.touchscreen.tap(point.x, point.y);
        const after = showTimeOf(await next);
        assert.ok(Math.abs(after - (before + by)) < 0.1, `a double tap at ${side}: ${before} -> ${after}`);
      }
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('Tab never focuses what cannot be seen, and shows where the focus is', {timeout: 120_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/#nebula@1`);
      await waitForState(page, 'playing', 60_000);
      await page.waitForFunction(() => document.getElementById('player').classList.contains('idle'), null, {timeout: 10_000});
      const seen = new Set();
      for (let i = 0; i < 40; ++i) {
        await page.keyboard.press('Tab');
        const focus = await page.evaluate(() => {
          const element = document.activeElement;
          if (!element || element === document.body) return null;
          // The file picker lies unseen over its label: the label is what shows it.
          const shown = element.id === 'data-pick' ? element.closest('label') : element;
          const box = shown.getBoundingClientRect();
          let opacity = 1;
          for (let e = shown; e; e = e.parentElement) opacity *= Number(getComputedStyle(e).opacity);
          const ring = getComputedStyle(shown).outlineStyle !== 'none' && parseFloat(getComputedStyle(shown).outlineWidth) >= 2;
          return {id: element.id || element.textContent.trim().slice(0, 20), width: box.width, height: box.height, opacity,
                  visibility: getComputedStyle(shown).visibility, ring, inert: element.closest('[inert]') !== null};
        });
        if (!focus) continue;
        seen.add(focus.id);
        assert.ok(focus.width > 0 && focus.height > 0 && focus.opacity > 0.99 && focus.visibility === 'visible' && !focus.inert,
                  `Tab ${i + 1} focused ${focus.id}, which is not seen: ${JSON.stringify(focus)}`);
        assert.ok(focus.ring, `Tab ${i + 1}: no focus ring on ${focus.id}`);
      }
      for (const id of ['seek', 'play', 'fullscreen', 'data-pick']) assert.ok(seen.has(id), `Tab never reached ${id}`);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  for (const key of ['Space', 'Enter']) {
    test(`${key} on the first screen plays the show`, {timeout: 60_000}, async () => {
      const {context, page} = await newPlayerPage();
      try {
        await page.goto(`${base}/`);
        await page.waitForFunction(() => window.retrace.parts.length === 5);
        assert.equal(await page.isVisible('#intro'), true);
        await page.keyboard.press(key);
        await waitForState(page, 'playing', 30_000);
        assert.equal(await page.evaluate(() => window.retrace.part), 'curtain');
        assert.equal(await page.isVisible('#intro'), false);
      } finally {
        await context.close();
      }
    });
  }
});
