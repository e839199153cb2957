// The player's controls: play, pause, parts, seek bar, screenshot, link, help, information, clips.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {base, downloaded, newPlayerPage, pngSize, showParts, site, siteList, state, waitForState, useBrowser} from './helpers.mjs';

useBrowser();

describe('the controls', () => {
  test('play, pause, parts, seek bar, screenshot, link, help, info and full screen', {timeout: 180_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    try {
      await page.goto(`${base}/`);
      await page.waitForFunction(() => window.retrace.parts.length === 5);
      assert.equal(await state(page), 'idle');
      // The part list: every part with what it shows and how long it runs.
      const items = await page.$$eval('#parts li', (list) => list.map((li) => li.textContent));
      assert.equal(items.length, 5);
      for (const [i, part] of showParts().entries()) {
        assert.match(items[i], new RegExp(`^${part.name} `));
        assert.match(items[i], part.length === null ? /until a key/ : /\d:\d\d$/);
      }
      assert.match(await page.textContent('#about'), /silent by design/i);

      await page.click('#big-play');
      await waitForState(page, 'playing');
      assert.equal(await page.evaluate(() => window.retrace.part), 'curtain');
      assert.equal(await page.getAttribute('#play', 'aria-pressed'), 'true');
      assert.equal(await page.getAttribute('#parts li:nth-child(1) button', 'aria-current'), 'true');
      await page.click('#play');
      await waitForState(page, 'paused');
      assert.equal(await page.getAttribute('#play', 'aria-pressed'), 'false');
      const pausedAt = await page.evaluate(() => window.retrace.time);
      await page.waitForTimeout(400);
      assert.equal(await page.evaluate(() => window.retrace.time), pausedAt, 'time moved while paused');
      await page.click('#play');
      await waitForState(page, 'playing');
      // Playing, the controls hide; a mouse move brings them back.
      const idle = () => page.evaluate(() => document.getElementById('player').classList.contains('idle'));
      await page.waitForFunction(() => document.getElementById('player').classList.contains('idle'), null, {timeout: 5000});
      await page.mouse.move(300, 300);
      await page.mouse.move(310, 305);
      assert.equal(await idle(), false);

      // Next and previous part: the list's highlight follows.
      await page.click('#next');
      await page.waitForFunction(() => window.retrace.part === 'facets' && window.retrace.state === 'playing');
      assert.equal(await page.getAttribute('#parts li:nth-child(2) button', 'aria-current'), 'true');
      assert.equal(await page.getAttribute('#parts li:nth-child(1) button', 'aria-current'), null);
      await page.click('#prev');
      await page.waitForFunction(() => window.retrace.part === 'curtain' && window.retrace.state === 'playing');

      // The seek bar, with a mark per part.
      assert.equal(await page.$$eval('#marks .mark', (m) => m.length), 5);
      const nebula = showParts().find((p) => p.name === 'nebula');
      await page.$eval('#seek', (bar, value) => {
        bar.value = String(value);
        bar.dispatchEvent(new Event('input'));
        bar.dispatchEvent(new Event('change'));
      }, nebula.start + 5);
      await page.waitForFunction(() => window.retrace.part === 'nebula' && window.retrace.state === 'playing');
      assert.ok(Math.abs(await page.evaluate(() => window.retrace.partTime) - 5) < 1);
      assert.match(await page.textContent('#time'), /^\d:\d\d\.\d \/ \d:\d\d\+$/);

      // Screenshots: the displayed frame, 320 x 240 and at the displayed scale.
      await page.keyboard.press('p');
      await waitForState(page, 'paused');
      const shot = await downloaded(page, () => page.click('#screenshot'));
      assert.match(shot.name, /^retrace-nebula-\d+\.\d\ds\.png$/);
      assert.deepEqual(pngSize(shot.bytes), {width: 320, height: 240});
      const scale = await page.evaluate(() => Math.round(document.getElementById('screen').getBoundingClientRect().width / 320));
      const scaled = await downloaded(page, () => page.click('#screenshot', {modifiers: ['Shift']}));
      assert.deepEqual(pngSize(scaled.bytes), {width: 320 * scale, height: 240 * scale});
      // The PNG holds exactly the canvas's pixels (the canvas shows each one as a block).
      const same = await page.evaluate(async (base64) => {
        const image = await createImageBitmap(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))]));
        const copy = new OffscreenCanvas(320, 240).getContext('2d');
        copy.drawImage(image, 0, 0);
        const a = copy.getImageData(0, 0, 320, 240).data;
        const screen = document.getElementById('screen');
        const scale = screen.width / 320;
        const b = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
        return a.every((v, i) => {
          const pixel = i >> 2;
          const at = ((Math.floor(pixel / 320) * scale) * screen.width + (pixel % 320) * scale) * 4 + (i & 3);
          return v === b[at];
        });
      }, shot.bytes.toString('base64'));
      assert.ok(same, 'the screenshot is not the displayed frame');

      // Copy a link to this moment.
      await page.click('#copy-link');
      await page.waitForFunction(() => !document.getElementById('toast').hidden);
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      assert.match(copied, /#nebula@0:\d\d\.\d{1,3}(&paused)?$/);
      assert.equal(copied, await page.evaluate(() => window.retrace.link));

      // Help and information overlays, on their buttons and keys.
      await page.click('#help-open');
      assert.equal(await page.isVisible('#help'), true);
      assert.match(await page.textContent('#help'), /next part/);
      await page.click('#help-close');
      assert.equal(await page.isVisible('#help'), false);
      await page.keyboard.press('i');
      assert.equal(await page.isVisible('#info'), true);
      assert.match(await page.textContent('#info'), /part\s+nebula \(4\/5\)/);
      await page.keyboard.press('i');
      assert.equal(await page.isVisible('#info'), false);

      // Full screen keeps a visible way back.
      await page.click('#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement?.id === 'player');
      await page.waitForSelector('#leave-fullscreen', {state: 'visible'});
      await page.click('#leave-fullscreen');
      await page.waitForFunction(() => document.fullscreenElement === null);
      await page.waitForSelector('#leave-fullscreen', {state: 'hidden'});
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a clip of a span downloads as a video', {timeout: 120_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      await page.goto(`${base}/#facets@10`);
      await waitForState(page, 'playing', 60_000);
      await page.click('#clip-open');
      await page.fill('#clip-from', '20');
      await page.fill('#clip-to', '21.5');
      const clip = await downloaded(page, () => page.click('#clip-span'));
      assert.match(clip.name, /^retrace-facets-20\.0-21\.5s\.(webm|mp4)$/);
      assert.ok(clip.bytes.length > 2000, `only ${clip.bytes.length} bytes`);
      if (clip.name.endsWith('.webm')) assert.equal(clip.bytes.readUInt32BE(0), 0x1A45DFA3, 'not a WebM file');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('the system sees a player: media controls, the screen awake while it plays, an app to install', {timeout: 90_000}, async () => {
    const {context, page, problems} = await newPlayerPage();
    try {
      // The browser's Wake Lock and Media Session, watched: what the page asks of them.
      await page.addInitScript(() => {
        window.wakeLog = [];
        Object.defineProperty(navigator, 'wakeLock', {value: {request: async (type) => {
          const lock = new EventTarget();
          lock.released = false;
          lock.release = async () => { lock.released = true; window.wakeLog.push('released'); lock.dispatchEvent(new Event('release')); };
          window.wakeLog.push(`held ${type}`);
          return lock;
        }}});
        window.mediaHandlers = {};
        const setActionHandler = navigator.mediaSession.setActionHandler.bind(navigator.mediaSession);
        navigator.mediaSession.setActionHandler = (action, handler) => {
          window.mediaHandlers[action] = handler;
          setActionHandler(action, handler);
        };
      });
      await page.goto(`${base}/#nebula@2`);
      await waitForState(page, 'playing', 60_000);
      const media = () => page.evaluate(() => [navigator.mediaSession.playbackState, navigator.mediaSession.metadata?.title]);
      const shows = siteList().programs.nebula.shows;
      assert.deepEqual(await media(), ['playing', `nebula: ${shows}`]);
      // Its artwork is the site's icons, by the names the site gives them.
      const artwork = await page.evaluate(() => navigator.mediaSession.metadata.artwork.map((a) => new URL(a.src).pathname));
      for (const src of artwork) assert.ok(fs.existsSync(path.join(site, src)), `${src} is not in the site`);
      await page.waitForFunction(() => window.wakeLog.at(-1) === 'held screen');
      // The system's pause and play.
      await page.evaluate(() => window.mediaHandlers.pause());
      await waitForState(page, 'paused');
      await page.waitForFunction(() => window.wakeLog.at(-1) === 'released');
      assert.equal((await media())[0], 'paused');
      await page.evaluate(() => window.mediaHandlers.play());
      await waitForState(page, 'playing');
      await page.waitForFunction(() => window.wakeLog.at(-1) === 'held screen');
      await page.keyboard.press('Space');
      await page.waitForFunction(() => window.wakeLog.at(-1) === 'released');
      assert.deepEqual(await page.evaluate(() => window.wakeLog), ['held screen', 'released', 'held screen', 'released']);
      // The seek bar tells the part and the time.
      assert.match(await page.getAttribute('#seek', 'aria-valuetext'), /^nebula 0:0\d\.\d, \d:\d\d\.\d of \d:\d\d$/);
      // The manifest and its icons.
      const manifest = await page.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        return (await fetch(link.href)).json();
      });
      assert.equal(manifest.display, 'standalone');
      assert.equal(manifest.start_url, './');
      for (const icon of manifest.icons.filter((i) => i.type === 'image/png')) {
        const bytes = fs.readFileSync(path.join(site, icon.src));
        const [width] = icon.sizes.split('x').map(Number);
        assert.deepEqual(pngSize(bytes), {width, height: width}, icon.src);
      }
      assert.ok(manifest.icons.some((i) => i.sizes === '512x512') && manifest.icons.some((i) => i.sizes === '192x192'));
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});
