// The player on the real clock: what it shows, the embedding interface, and time that holds.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {assertSameLog, base, delayed, nativeRun, newPlayerPage, openPage, screenshotPath, state, waitForState, useBrowser} from './helpers.mjs';

useBrowser();

describe('on the real clock', () => {
  // Colour indexes can't be read back from the canvas; bright pixels are what a viewer sees.
  const litPixels = (page) => page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const {data} = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const lit = [];
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] + data[i + 1] + data[i + 2] > 0) lit.push(i / 4);
    }
    return lit;
  });

  test('nebula shows moving stars after a few seconds', {timeout: 60_000}, async () => {
    const {page, problems} = await openPage('?program=nebula');
    try {
      await page.waitForFunction(() => window.retrace.state === 'playing', null, {timeout: 20_000});
      await page.waitForTimeout(4000);
      const first = await litPixels(page);
      await page.waitForTimeout(500);
      const second = await litPixels(page);
      assert.ok(first.length >= 10, `only ${first.length} stars lit after 4 s`);
      assert.notDeepEqual(first, second, 'the stars did not move in half a second');
      assert.equal(await page.evaluate(() => window.retrace.state), 'playing');
      fs.mkdirSync(path.dirname(screenshotPath), {recursive: true});
      await page.screenshot({path: screenshotPath});
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });

  test('at 2x, twice the frames a real second, each frame the headless run\'s', {timeout: 120_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/#nebula@11&paused`);
      await waitForState(page, 'paused', 60_000);
      await page.keyboard.press(']');
      // Every frame painted from here on, with the real time it was seen at.
      await page.evaluate(() => {
        window.painted = [];
        const watch = () => {
          const f = window.retrace.frame;
          if (f && f.part === 'nebula' && f.line !== window.painted.at(-1)?.line) window.painted.push({line: f.line, retrace: f.retrace, at: performance.now()});
          requestAnimationFrame(watch);
        };
        requestAnimationFrame(watch);
      });
      await page.keyboard.press('Space');
      await waitForState(page, 'playing');
      await page.waitForTimeout(3000);
      const rate = await page.evaluate(() => {
        const seen = window.painted.slice(3);  // past the start's own refreshes
        const [first, last] = [seen[0], seen.at(-1)];
        return ((last.retrace - first.retrace) / (last.at - first.at)) * 1000;
      });
      const retracesPerSecond = 25175000 / 420000;
      assert.ok(rate > 1.5 * retracesPerSecond && rate < 2.5 * retracesPerSecond, `${rate.toFixed(1)} retraces a second at 2x`);
      await page.waitForFunction(() => window.retrace.frameLogs.nebula !== undefined, null, {timeout: 30_000});
      const native = nativeRun('nebula').frameLog;
      assertSameLog(await page.evaluate(() => window.retrace.frameLogs.nebula), native, 'nebula at 2x');
      const lines = new Set(native.split('\n'));
      const painted = await page.evaluate(() => window.painted.map((p) => p.line));
      assert.ok(painted.length > 60, `only ${painted.length} frames painted`);
      assert.deepEqual(painted.filter((line) => !lines.has(line)), [], 'frames painted that the headless run has not');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a part chosen while another loads is the only one that plays', {timeout: 60_000}, async () => {
    delayed.set('nebula.js', 1500);
    // Not waiting for the load event, which waits for nebula.js too: the page is seen loading it.
    const {page, problems} = await openPage('#nebula', 'domcontentloaded');
    try {
      await page.waitForFunction(() => window.retrace.program === 'nebula' && window.retrace.state === 'loading');
      await page.click('#parts button[data-program="marbles"]');
      await page.waitForFunction(() => window.retrace.program === 'marbles' && window.retrace.state === 'playing',
                                 null, {timeout: 20_000});
      await page.waitForTimeout(2500);  // nebula's script has come by now
      assert.match(await page.textContent('#status'), /^marbles/);
      assert.equal(await page.evaluate(() => window.retrace.program), 'marbles');
      assert.equal(await page.evaluate(() => window.retrace.frame.part), 'marbles');
      assert.deepEqual(problems, []);
    } finally {
      delayed.clear();
      await page.close();
    }
  });

  test('the embedding interface plays, pauses, seeks and tells of part changes and the end', {timeout: 90_000}, async () => {
    const {page, problems} = await openPage('');
    try {
      await page.waitForFunction(() => window.retrace.parts.length === 5);
      const events = await page.evaluate(() => new Promise((resolve) => {
        const seen = [];
        const r = window.retrace;
        r.addEventListener('partchange', (e) => {
          seen.push(`part ${e.detail.part}`);
          if (e.detail.part === 'epilogue') resolve(seen);
        });
        r.addEventListener('end', () => { window.showEnded = true; });
        r.addEventListener('statechange', (e) => {
          if (e.detail.state === 'playing' && !seen.includes('playing')) {
            seen.push('playing');
            r.pause();
          } else if (e.detail.state === 'paused' && !seen.includes('paused')) {
            seen.push('paused');
            r.seek(r.parts[3].start + r.parts[3].length - 0.5);  // the end of nebula
            r.play();
          }
        });
        r.play('nebula');
      }));
      // Past nebula's end the credits follow; a key ends them and the show.
      assert.deepEqual(events, ['part nebula', 'playing', 'paused', 'part epilogue']);
      await page.waitForFunction(() => window.retrace.state === 'playing');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.showEnded === true, null, {timeout: 10_000});
      assert.equal(await page.evaluate(() => window.retrace.state), 'done');
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });
});

describe('time holds', () => {
  test('a hidden page pauses and resumes in place; a long gap in refreshes is not made up', {timeout: 90_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/#facets@20`);
      await waitForState(page, 'playing', 60_000);
      await page.waitForTimeout(500);
      const setVisibility = (visibility) => page.evaluate((v) => {
        Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => v});
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => v === 'hidden'});
        document.dispatchEvent(new Event('visibilitychange'));
      }, visibility);
      await setVisibility('hidden');
      assert.equal(await state(page), 'paused');
      const held = await page.evaluate(() => window.retrace.time);
      await page.waitForTimeout(1500);
      assert.equal(await page.evaluate(() => window.retrace.time), held, 'the show moved while hidden');
      await setVisibility('visible');
      assert.equal(await state(page), 'playing');
      await page.waitForTimeout(300);
      const resumed = await page.evaluate(() => window.retrace.time);
      assert.ok(resumed > held && resumed < held + 0.6, `hidden at ${held} s, playing at ${resumed} s 0.3 s later`);

      // The page stalls for 2.5 s: the show goes on from where it was.
      const before = await page.evaluate(() => {
        const t = window.retrace.time;
        const until = performance.now() + 2500;
        while (performance.now() < until) { /* a stalled page */ }
        return t;
      });
      await page.waitForTimeout(500);
      const later = await page.evaluate(() => window.retrace.time);
      assert.ok(later > before && later < before + 1, `stalled at ${before} s, at ${later} s 0.5 s after`);
      // And it keeps time: a second of playing is a second of the show.
      const start = await page.evaluate(() => [window.retrace.time, performance.now()]);
      await page.waitForTimeout(2000);
      const end = await page.evaluate(() => [window.retrace.time, performance.now()]);
      const speed = (end[0] - start[0]) / ((end[1] - start[1]) / 1000);
      assert.ok(speed > 0.9 && speed < 1.1, `the show plays at ${speed.toFixed(2)}x`);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('no task runs over 50 ms while a 4000 x 4000 picture converts and the show plays', {timeout: 120_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/#nebula@2`);
      await waitForState(page, 'playing', 60_000);
      const result = await page.evaluate(async () => {
        const canvas = new OffscreenCanvas(4000, 4000);
        const context = canvas.getContext('2d');
        const gradient = context.createLinearGradient(0, 0, 4000, 4000);
        gradient.addColorStop(0, '#203080');
        gradient.addColorStop(1, '#f0c040');
        context.fillStyle = gradient;
        context.fillRect(0, 0, 4000, 4000);
        const file = new File([await canvas.convertToBlob({type: 'image/png'})], 'large.png');
        await new Promise((resolve) => setTimeout(resolve, 500));  // the picture's own making is over
        const long = [];
        const observer = new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) long.push(Math.round(entry.duration));
        });
        observer.observe({type: 'longtask'});
        const converted = new Promise((resolve) => window.retrace.addEventListener('yourdata', (e) => resolve(e.detail), {once: true}));
        const transfer = new DataTransfer();
        transfer.items.add(file);
        for (const type of ['dragenter', 'dragover', 'drop']) {
          document.getElementById('about').dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true, dataTransfer: transfer}));
        }
        const detail = await converted;
        await new Promise((resolve) => setTimeout(resolve, 300));
        observer.disconnect();
        return {ok: detail.ok, messages: detail.messages, long};
      });
      assert.ok(result.ok, result.messages.join('\n'));
      assert.deepEqual(result.long.filter((ms) => ms > 50), [], 'long tasks (ms)');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a binary file\'s message shows only printable text', {timeout: 60_000}, async () => {
    const {page, problems} = await openPage('?clock=virtual');
    try {
      await page.waitForFunction(() => window.retrace.parts.length === 5);
      const detail = await page.evaluate(async () => {
        const bytes = new Uint8Array(4096);
        for (let i = 0; i < bytes.length; ++i) bytes[i] = (i * 7919 + 13) & 0xff;
        bytes.set(new TextEncoder().encode('f '), 0);
        bytes.set([0x43, 0xed, 0xbc, 0xa4, 0xed, 0xb1, 0xab], 2);  // bytes that are halves of characters
        const converted = new Promise((resolve) => window.retrace.addEventListener('yourdata', (e) => resolve(e.detail), {once: true}));
        const transfer = new DataTransfer();
        transfer.items.add(new File([bytes], 'big.obj'));
        document.getElementById('about').dispatchEvent(new DragEvent('drop', {bubbles: true, cancelable: true, dataTransfer: transfer}));
        return converted;
      });
      assert.equal(detail.ok, false);
      const said = await page.textContent('#data-messages');
      for (const text of [said, ...detail.messages]) {
        assert.doesNotMatch(text, /[\u0000-\u0008\u000b-\u001f\u007f\uFFFD]|\p{Cs}/u, text);
      }
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });
});
