// Screens: the first one, the panels on a phone, whole-number scales, and what cannot be played.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {axeSource, base, browser, downloaded, kPhone, newPlayerPage, screenshotPath, state, waitForEnd, waitForState, withheld, useBrowser} from './helpers.mjs';

useBrowser();

describe('the canvas scales by whole numbers', () => {
  // The canvas's size in device pixels, and the room the stage gives it.
  const measure = (page) => page.evaluate(() => {
    const canvas = document.getElementById('screen').getBoundingClientRect();
    const stage = document.getElementById('stage');
    const ratio = window.devicePixelRatio;
    return {width: canvas.width * ratio, height: canvas.height * ratio,
            roomWidth: stage.clientWidth * ratio, roomHeight: stage.clientHeight * ratio,
            fullscreen: document.fullscreenElement?.id ?? null};
  });
  // Layout keeps CSS pixels in 1/64ths, so a size in device pixels may be off by a hair.
  const kHair = 0.5;
  const assertWholeScaleThatFits = (size, what) => {
    const scale = Math.round(size.width / 320);
    assert.ok(scale >= 1 && Math.abs(size.width - 320 * scale) < kHair, `${what}: width ${size.width}`);
    assert.ok(Math.abs(size.height - 240 * scale) < kHair, `${what}: ${size.width} x ${size.height}`);
    assert.ok(size.width <= size.roomWidth + kHair && size.height <= size.roomHeight + kHair,
              `${what}: larger than the stage`);
    assert.ok(size.width + 320 > size.roomWidth || size.height + 240 > size.roomHeight,
              `${what}: scale ${scale} leaves room for a larger one`);
  };

  const cases = [
    {viewport: {width: 1100, height: 860}, deviceScaleFactor: 1},
    {viewport: {width: 500, height: 700}, deviceScaleFactor: 1},
    {viewport: {width: 900, height: 700}, deviceScaleFactor: 2},
    {viewport: {width: 1000, height: 760}, deviceScaleFactor: 1.5},
  ];
  for (const {viewport, deviceScaleFactor} of cases) {
    test(`${viewport.width} x ${viewport.height} at ${deviceScaleFactor} device pixels per pixel`, async () => {
      const page = await browser.newPage({viewport, deviceScaleFactor});
      try {
        await page.goto(`${base}/`);
        await page.waitForFunction(() => window.retrace.parts.length === 5);
        assertWholeScaleThatFits(await measure(page), 'window');
      } finally {
        await page.close();
      }
    });
  }

  test('full screen fills the screen and scales again', async () => {
    const page = await browser.newPage({viewport: {width: 1000, height: 700}});
    try {
      await page.goto(`${base}/`);
      await page.click('#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement?.id === 'player');
      await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().height >= 480);
      assertWholeScaleThatFits(await measure(page), 'full screen');
    } finally {
      await page.close();
    }
  });
});

describe('screens', () => {
  // The frame (a 320 x 240 PNG) against the picture in a screenshot of the page: each device
  // column shows one column of the frame, in order, each frame column as wide as the scale
  // rounded down or up (rows the same), and every device pixel is its emulated pixel. Gives
  // the picture's size in device pixels too, and how many of the frame's pixels are lit (a
  // black frame would prove nothing).
  const comparePicture = (page, frame, shown) => page.evaluate(async ([frameBase64, shownBase64]) => {
    const decode = async (base64) => {
      const image = await createImageBitmap(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))]));
      const context = new OffscreenCanvas(image.width, image.height).getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height);
    };
    const want = await decode(frameBase64);
    const got = await decode(shownBase64);
    const box = document.getElementById('screen').getBoundingClientRect();
    const ratio = devicePixelRatio;
    const [x0, y0, width, height] = [box.left, box.top, box.width, box.height].map((v) => Math.round(v * ratio));
    const same = (x, y, sx, sy) => {
      const g = ((y0 + y) * got.width + x0 + x) * 4;
      const w = (sy * 320 + sx) * 4;
      return got.data[g] === want.data[w] && got.data[g + 1] === want.data[w + 1] && got.data[g + 2] === want.data[w + 2];
    };
    // Each device column's frame column (and row's row): the one under its centre, or a
    // neighbour where the rounding of the scaler lands on the other side of a boundary.
    const centre = (i, size, count) => Math.floor(((i + 0.5) * count) / size);
    const clamp = (v, count) => Math.max(0, Math.min(count - 1, v));
    const choose = (size, count, mismatches) => Array.from({length: size}, (_, i) => {
      const c = centre(i, size, count);
      return [c, c - 1, c + 1].map((v) => clamp(v, count)).reduce((best, v) => (mismatches(i, v) < mismatches(i, best) ? v : best));
    });
    const rowsGuess = Array.from({length: height}, (_, y) => centre(y, height, 240));
    const columns = choose(width, 320, (x, sx) => rowsGuess.filter((sy, y) => !same(x, y, sx, sy)).length);
    const rows = choose(height, 240, (y, sy) => columns.filter((sx, x) => !same(x, y, sx, sy)).length);
    let differ = 0;
    for (let y = 0; y < height; ++y) for (let x = 0; x < width; ++x) differ += same(x, y, columns[x], rows[y]) ? 0 : 1;
    const widths = (map, count) => {
      const n = new Array(count).fill(0);
      map.forEach((v, i) => { if (i > 0 && v < map[i - 1]) n.fill(-1); ++n[v]; });
      return [Math.min(...n), Math.max(...n)];
    };
    let lit = 0;
    for (let i = 0; i < want.data.length; i += 4) lit += want.data[i] + want.data[i + 1] + want.data[i + 2] > 0 ? 1 : 0;
    return {differ, width, height, lit, columnWidths: widths(columns, 320), rowHeights: widths(rows, 240)};
  }, [frame.toString('base64'), shown.toString('base64')]);

  const fillCases = [
    {what: '1000 x 400', options: {viewport: {width: 1000, height: 400}}, size: [533, 400]},
    {what: 'a phone upright', options: kPhone, size: [1170, 878], screenshot: '-fill-phone'},
  ];
  for (const {what, options, size, screenshot} of fillCases) {
    test(`fill shows the largest 4:3 picture the stage holds, in whole-pixel blocks: ${what}`, {timeout: 60_000}, async () => {
      const {context, page, problems} = await newPlayerPage(options);
      try {
        await page.goto(`${base}/#curtain@10.25&paused`);  // a picture edge to edge
        await waitForState(page, 'paused', 60_000);
        await page.waitForFunction(() => window.retrace.frame !== null);
        if (options.hasTouch) {
          await page.tap('#fill');
        } else {
          await page.keyboard.press('z');
        }
        assert.equal(await page.getAttribute('#fill', 'aria-pressed'), 'true');
        if (screenshot) await page.screenshot({path: screenshotPath.replace(/\.png$/, `${screenshot}.png`)});
        const frame = await downloaded(page, () => page.keyboard.press('s'));
        await page.addStyleTag({content: '.bar, #toast { display: none !important; }'});
        await page.waitForTimeout(200);
        const result = await comparePicture(page, frame.bytes, await page.screenshot());
        assert.ok(Math.abs(result.width - size[0]) <= 1 && Math.abs(result.height - size[1]) <= 1,
                  `${result.width} x ${result.height}, not ${size.join(' x ')}`);
        assert.equal(result.differ, 0, `${result.differ} device pixels are not their emulated pixel's`);
        assert.ok(result.lit > 1000, 'a black frame');
        const scale = result.width / 320;
        assert.deepEqual(result.columnWidths, [Math.floor(scale), Math.ceil(scale)], 'the columns\' widths');
        assert.deepEqual(result.rowHeights, [Math.floor(result.height / 240), Math.ceil(result.height / 240)], 'the rows\' heights');
        // And back to whole multiples.
        await page.keyboard.press('z');
        const whole = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width * devicePixelRatio);
        assert.equal(whole % 320, 0);
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    });
  }

  test('the first screen says what the show is, over a still of it, and what lies below', {timeout: 60_000}, async () => {
    const {context, page, problems} = await newPlayerPage(kPhone);
    try {
      await page.goto(`${base}/`);
      await page.waitForFunction(() => window.retrace.parts.length === 5);
      assert.match(await page.textContent('#intro h1'), /Retrace/);
      assert.match(await page.textContent('#intro p'), /graphics show/);
      for (const id of ['#big-play', '#to-below']) assert.equal(await page.isVisible(id), true, id);
      // The still is on the canvas: a picture, not a black screen.
      await page.waitForFunction(() => {
        const canvas = document.getElementById('screen');
        const {data} = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
        let lit = 0;
        for (let i = 0; i < data.length; i += 4 * 97) lit += data[i] + data[i + 1] + data[i + 2] > 0 ? 1 : 0;
        return lit > 100;
      }, null, {timeout: 10_000});
      await page.tap('#to-below');
      await page.waitForFunction(() => document.getElementById('about').getBoundingClientRect().top < 10, null, {timeout: 5000});
      // A file dragged over the page is hinted wherever the page is scrolled.
      await page.evaluate(() => {
        const transfer = new DataTransfer();
        transfer.items.add(new File(['v 0 0 0'], 'x.obj'));
        document.getElementById('your-data').dispatchEvent(new DragEvent('dragenter', {bubbles: true, cancelable: true, dataTransfer: transfer}));
      });
      const hint = await page.evaluate(() => document.getElementById('drop-hint').getBoundingClientRect().toJSON());
      assert.deepEqual([hint.top, hint.left, hint.width, hint.height], [0, 0, 390, 844]);
      await page.screenshot({path: screenshotPath.replace(/\.png$/, '-first.png')});
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('at 390 x 844 the panels take the width and open at their top; the information scrolls', {timeout: 60_000}, async () => {
    const {context, page, problems} = await newPlayerPage(kPhone);
    try {
      await page.goto(`${base}/#facets@3`);
      await waitForState(page, 'playing', 60_000);
      await page.evaluate(() => window.retrace.pause());
      await waitForState(page, 'paused');
      for (const [open, panel] of [['#help-open', '#help'], ['#clip-open', '#clip']]) {
        await page.tap(open);
        const box = await page.evaluate((selector) => {
          const element = document.querySelector(selector);
          const heading = element.querySelector('h2').getBoundingClientRect();
          const frame = element.getBoundingClientRect();
          return {width: frame.width, scrollTop: element.scrollTop, headingSeen: heading.top >= frame.top && heading.bottom <= frame.bottom};
        }, panel);
        assert.ok(box.width >= 0.9 * 390, `${panel} is ${box.width} px wide`);
        assert.equal(box.scrollTop, 0, `${panel} opens scrolled`);
        assert.ok(box.headingSeen, `${panel} opens past its heading`);
        await page.tap(`${panel}-close`);
      }
      await page.keyboard.press('i');
      const info = await page.evaluate(() => {
        const element = document.getElementById('info');
        return {scrollWidth: element.scrollWidth, clientWidth: element.clientWidth, width: element.getBoundingClientRect().width,
                pointerEvents: getComputedStyle(element).pointerEvents, overflow: getComputedStyle(element).overflowY};
      });
      assert.ok(info.scrollWidth <= info.clientWidth, `the information is ${info.scrollWidth} px wide in ${info.clientWidth}`);
      assert.ok(info.width >= 0.9 * 390, `the information is ${info.width} px wide`);
      assert.notEqual(info.pointerEvents, 'none', 'the information cannot be scrolled');
      assert.equal(info.overflow, 'auto');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('the frame is exact at 844 x 390 with 3 device pixels per pixel', {timeout: 60_000}, async () => {
    const {context, page, problems} = await newPlayerPage({...kPhone, viewport: {width: 844, height: 390}});
    try {
      await page.goto(`${base}/#facets@5`);
      await waitForState(page, 'playing', 60_000);
      await page.evaluate(() => window.retrace.pause());
      await waitForState(page, 'paused');
      // The frame, as the page's screenshot gives it, 320 x 240.
      const frame = await downloaded(page, () => page.keyboard.press('s'));
      // Nothing over the picture: the bars out of the way.
      await page.addStyleTag({content: '.bar, #toast { display: none !important; }'});
      await page.waitForTimeout(200);
      const shown = await page.screenshot();
      const result = await comparePicture(page, frame.bytes, shown);
      assert.deepEqual([result.width, result.height, result.columnWidths, result.rowHeights], [1280, 960, [4, 4], [4, 4]]);
      assert.ok(result.lit > 1000, 'a black frame');
      assert.equal(result.differ, 0, `${result.differ} device pixels differ (the picture ${result.width} device pixels wide)`);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  // axe-core in every state of the page, on a phone and a desktop.
  for (const [name, options] of [['desktop', {viewport: {width: 1920, height: 1080}}], ['phone', kPhone]]) {
    test(`axe-core finds nothing to fix, ${name}`, {timeout: 120_000}, async () => {
      const {context, page, problems} = await newPlayerPage(options);
      try {
        await page.goto(`${base}/`);
        await page.waitForFunction(() => window.retrace.parts.length === 5);
        await page.addScriptTag({content: axeSource});
        const check = async (what) => {
          const violations = await page.evaluate(async () => (await window.axe.run()).violations.map(
            (v) => `${v.id} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`));
          assert.deepEqual(violations, [], what);
        };
        await check('idle');
        await page.click('#big-play');
        await waitForState(page, 'playing', 30_000);
        await check('playing, controls shown');
        await page.waitForFunction(() => document.getElementById('player').classList.contains('idle'), null, {timeout: 10_000});
        await check('playing, controls hidden');
        await page.evaluate(() => window.retrace.pause());
        await waitForState(page, 'paused');
        for (const [open, close] of [['#help-open', '#help-close'], ['#clip-open', '#clip-close']]) {
          await page.click(open);
          await check(`${open} panel open`);
          await page.click(close);
        }
        await page.keyboard.press('i');
        await check('information shown');
        assert.ok(await page.$('meta[name="description"][content]'), 'no meta description');
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    });
  }
});

describe('what cannot be played is said in the status line', () => {
  const cases = [
    {query: '?program=nosuch', missing: null, message: /no program named "nosuch"/},
    {query: '', missing: 'keys.json', message: /keys\.json: 404/},
    {query: '', missing: 'time-notation.wasm', message: /time-notation\.wasm: 404/},
    {query: '?program=curtain', missing: 'curtain.data', message: /cannot load curtain\.data \(404/},
    {query: '?program=facets', missing: 'facets.js', message: /cannot load facets\.js/},
    {query: '?program=nebula', missing: 'nebula.wasm', message: /cannot load nebula\.wasm \(404/},
  ];
  for (const {query, missing, message} of cases) {
    test(missing ? `without ${missing}` : query, {timeout: 30_000}, async () => {
      if (missing) withheld.add(missing);
      const page = await browser.newPage();
      try {
        await page.goto(`${base}/${query}`);
        const result = await waitForEnd(page, 20_000);
        assert.equal(result.state, 'error');
        assert.match(await page.textContent('#status'), message);
      } finally {
        withheld.clear();
        await page.close();
      }
    });
  }
});
