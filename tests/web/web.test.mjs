// The show in a real browser: headless Chromium (Debian's, found on PATH) loads the page
// from a static server on localhost. On the virtual clock every program's frame log must
// equal, line for line, the native headless run's; a seek, a step and a link to a moment
// must show the native run's frame of that moment; every control, key and tap does its
// part; phone screens fit; the page comes back offline.
//
// RETRACE_WEB_SITE: the assembled page (default build-web/site);
// RETRACE_NATIVE_SHOW: a native show folder (default build/show);
// RETRACE_DATA_TOOL: the native retrace-data (default build/tools/retrace-data/retrace-data);
// RETRACE_SCREENSHOT: where to save a screenshot of the page (default build-web/page.png).
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {encodeGlb} from './glb.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.RETRACE_WEB_SITE ?? path.join(repo, 'build-web/site'));
const nativeShow = path.resolve(process.env.RETRACE_NATIVE_SHOW ?? path.join(repo, 'build/show'));
const nativeTool = path.resolve(process.env.RETRACE_DATA_TOOL ?? path.join(repo, 'build/tools/retrace-data/retrace-data'));
const screenshotPath = path.resolve(process.env.RETRACE_SCREENSHOT ?? path.join(repo, 'build-web/page.png'));
const manifest = JSON.parse(fs.readFileSync(path.join(repo, 'parts.json'), 'utf8'));

// The credits run until a key; every other program ignores the keyboard.
const kKeysFor = {epilogue: '5000'};
const kVirtualRunTimeoutMs = 180_000;

const kContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// Files the server answers 404 for, as a broken deployment would, and files it answers
// late (name -> milliseconds), as a slow network would.
const withheld = new Set();
const delayed = new Map();

// Serves `dir` read-only on 127.0.0.1 at a free port; nothing outside it.
function serve(dir) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const relative = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(dir, relative);
    if (!file.startsWith(dir + path.sep) || withheld.has(relative) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    setTimeout(() => {
      response.writeHead(200, {
        'Content-Type': kContentTypes[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      fs.createReadStream(file).pipe(response);
    }, delayed.get(relative) ?? 0);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function findOnPath(names) {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

// The native headless run of `program` with the same keys, once per combination.
const nativeRuns = new Map();
function nativeRun(program, keys) {
  const id = `${program} ${keys ?? ''}`;
  if (!nativeRuns.has(id)) {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'retrace-web-'));
    const log = path.join(scratch, 'frames.log');
    const args = ['--headless', '--frame-log', log, ...(keys ? ['--keys', keys] : [])];
    const run = spawnSync(path.join(nativeShow, program), args, {cwd: nativeShow, encoding: 'utf8'});
    assert.equal(run.error, undefined, `cannot run the native ${program}: ${run.error}`);
    nativeRuns.set(id, {status: run.status, frameLog: fs.readFileSync(log, 'utf8')});
    fs.rmSync(scratch, {recursive: true, force: true});
  }
  return nativeRuns.get(id);
}

// Equal logs, or a message that names the first line that differs.
function assertSameLog(actual, expected, program) {
  assert.equal(typeof actual, 'string', `${program}: the page has no frame log`);
  const a = actual.split('\n');
  const e = expected.split('\n');
  const first = a.findIndex((line, i) => line !== e[i]);
  if (first >= 0 || a.length !== e.length) {
    const at = first >= 0 ? first : Math.min(a.length, e.length);
    assert.fail(`${program}: frame log line ${at + 1} differs (browser ${a.length} lines, native ${e.length}):\n` +
                `  browser: ${JSON.stringify(a[at])}\n  native:  ${JSON.stringify(e[at])}`);
  }
}

let server;
let browser;
let base;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no page in ${site}: run scripts/build-web.sh`);
  for (const program of manifest.show) {
    assert.ok(fs.existsSync(path.join(nativeShow, program)), `no native ${program} in ${nativeShow}`);
  }
  const executablePath = findOnPath(['chromium', 'chromium-browser']);
  assert.ok(executablePath, 'no chromium on PATH (Debian package chromium)');
  server = await serve(site);
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath,
    // No GPU on the machine, and no network: keep Chromium from reaching for either.
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
});

async function openPage(query) {
  const page = await browser.newPage({viewport: {width: 1100, height: 860}});
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(`${base}/${query}`);
  return {page, problems};
}

async function waitForEnd(page, timeout) {
  await page.waitForFunction(() => ['done', 'error'].includes(window.retrace.state), null, {timeout});
  return page.evaluate(() => window.retrace);
}

function virtualQuery(program, keys) {
  return `?program=${program}&clock=virtual${keys ? `&keys=${keys}` : ''}`;
}

describe('on the virtual clock the browser shows the native frames', () => {
  for (const program of manifest.show) {
    test(program, {timeout: kVirtualRunTimeoutMs}, async () => {
      const keys = kKeysFor[program];
      const {page, problems} = await openPage(virtualQuery(program, keys));
      try {
        const result = await waitForEnd(page, kVirtualRunTimeoutMs);
        assert.equal(result.state, 'done', `${program}: ${result.error}`);
        const native = nativeRun(program, keys);
        assert.equal(result.exitStatus, native.status, `${program}: exit status`);
        assertSameLog(result.frameLog, native.frameLog, program);
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });
  }

  test('the whole show plays the five in order on one page', {timeout: kVirtualRunTimeoutMs}, async () => {
    const keys = '5000';
    const {page, problems} = await openPage(virtualQuery('show', keys));
    try {
      const result = await waitForEnd(page, kVirtualRunTimeoutMs);
      assert.equal(result.state, 'done', result.error);
      assert.deepEqual(Object.keys(result.exitStatuses), manifest.show);
      for (const program of manifest.show) {
        const native = nativeRun(program, keys);
        assert.equal(result.exitStatuses[program], native.status, `${program}: exit status`);
        assertSameLog(result.frameLogs[program], native.frameLog, program);
      }
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });
});

// ---- The player on the real clock -------------------------------------------------------

const kTicksPerSecond = 25175000;
const compositionTicks = (retrace) => retrace * 420000 + 35 * 800;
// The parts as the page plays them: their order, lengths (from the site's list) and starts.
const siteList = () => JSON.parse(fs.readFileSync(path.join(site, 'programs.json'), 'utf8'));
function showParts() {
  const list = siteList();
  let start = 0;
  return list.show.map((name) => {
    const length = list.programs[name].length;
    const part = {name, length, start};
    start += length ?? 40;
    return part;
  });
}
// The native frame-log line of the frame displayed at `seconds` into `program`.
function nativeLineAt(program, seconds) {
  const log = nativeRun(program, program === 'epilogue' ? '40000' : undefined).frameLog;
  const target = Math.round(seconds * kTicksPerSecond);
  let found = null;
  for (const line of log.trim().split('\n').slice(1)) {
    if (compositionTicks(Number(line.split('\t')[1])) > target) break;
    found = line;
  }
  return found;
}
function nativeLineOfRetrace(program, retraceNumber) {
  const log = nativeRun(program, program === 'epilogue' ? '40000' : undefined).frameLog;
  return log.split('\n').find((line) => line.split('\t')[1] === String(retraceNumber)) ?? null;
}

async function newPlayerPage(options = {}) {
  const context = await browser.newContext({viewport: {width: 1100, height: 800}, acceptDownloads: true, ...options});
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  // Every 'seeked' event of the page, from its first moment.
  await page.addInitScript(() => {
    window.seekedFrames = [];
    document.addEventListener('DOMContentLoaded', () => {
      window.retrace.addEventListener('seeked', (event) => window.seekedFrames.push(event.detail));
    });
  });
  return {context, page, problems};
}
const state = (page) => page.evaluate(() => window.retrace.state);
const waitForState = (page, wanted, timeout = 30_000) =>
  page.waitForFunction((s) => window.retrace.state === s, wanted, {timeout});
// Seeks on the show's time line through the API and returns the first frame painted after it.
async function seekAndWait(page, seconds) {
  return page.evaluate((s) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no frame after a seek to ${s}`)), 60_000);
    window.retrace.addEventListener('seeked', function once(event) {
      window.retrace.removeEventListener('seeked', once);
      clearTimeout(timer);
      resolve(event.detail);
    });
    window.retrace.seek(s);
  }), seconds);
}
function pngSize(buffer) {
  assert.equal(buffer.subarray(1, 4).toString('latin1'), 'PNG', 'not a PNG');
  return {width: buffer.readUInt32BE(16), height: buffer.readUInt32BE(20)};
}
async function downloaded(page, action) {
  const [download] = await Promise.all([page.waitForEvent('download', {timeout: 60_000}), action()]);
  return {name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path())};
}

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
      assert.match(copied, /#nebula@\d+(\.\d)?$/);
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
});

describe('the keys', () => {
  // Each player key and where it goes from facets paused at 30 s: a seek on the show's time
  // line (crossing parts), or the start of a part.
  const cases = [
    {key: 'ArrowRight', by: 5},
    {key: 'ArrowLeft', by: -5},
    {key: 'ArrowUp', by: 60},
    {key: 'ArrowDown', by: -60},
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
      for (const {key, by, ...where} of cases) {
        const {part, seconds} = by === undefined ? where : partAt(parts, facets.start + 30 + by);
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
      for (const [on, off] of [['f', 'f'], ['Alt+Enter', 'Alt+Enter']]) {
        await page.keyboard.press(on);
        await page.waitForFunction(() => document.fullscreenElement?.id === 'player');
        await page.keyboard.press(off);
        await page.waitForFunction(() => document.fullscreenElement === null);
      }
      await seekAndWait(page, facets.start + 30);
      const shot = await downloaded(page, () => page.keyboard.press('s'));
      assert.deepEqual(pngSize(shot.bytes), {width: 320, height: 240});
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

  test('a tap ends the credits when the controls are hidden, and shows them', {timeout: 60_000}, async () => {
    const {context, page, problems} = await newPlayerPage({viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true});
    try {
      await page.goto(`${base}/#epilogue@1`);
      await waitForState(page, 'playing', 60_000);
      // Shown (just started): a tap hides them and is no key.
      await page.evaluate(() => document.getElementById('player').classList.remove('idle'));
      await page.tap('#stage', {position: {x: 195, y: 300}});
      assert.equal(await page.evaluate(() => document.getElementById('player').classList.contains('idle')), true);
      await page.waitForTimeout(300);
      assert.equal(await state(page), 'playing', 'a tap on shown controls reached the program');
      await page.tap('#stage', {position: {x: 195, y: 300}});
      await waitForState(page, 'done', 10_000);
      assert.equal(await page.evaluate(() => document.getElementById('player').classList.contains('idle')), false);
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

// ---- Your own data ------------------------------------------------------------------------

// A PNG of red, green, blue pixels with no chunk but the required ones, so that every browser
// and decoder reads the same values.
function encodePng(width, height, rgbAt) {
  const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const out = Buffer.alloc(8 + data.length + 4);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits per sample
  header[9] = 2;  // red, green, blue
  const raw = Buffer.alloc(height * (1 + width * 3));
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) raw.set(rgbAt(x, y), y * (1 + width * 3) + 1 + x * 3);
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// Files to bring, made in `dir`: the show's own star taken out as an OBJ with its materials,
// a torus too large for the show, a GLB, a picture of the show's size with 216 colours, and a
// point list.
function makeOwnData(dir) {
  const run = spawnSync(nativeTool, ['tsl2obj', path.join(nativeShow, 'star.tsl'), path.join(dir, 'star.obj')],
                        {encoding: 'utf8'});
  assert.equal(run.status, 0, `tsl2obj: ${run.stderr}`);
  fs.writeFileSync(path.join(dir, 'tiles.png'), encodePng(320, 200, (x, y) => {
    const band = (v) => Math.floor(v) % 6 * 51;
    return [band(x / 20), band(y / 20), band((x + y) / 30)];
  }));
  const points = [];
  for (let i = 0; i < 60; ++i) {
    const a = (i / 60) * 2 * Math.PI;
    points.push(`${(Math.cos(a) * 2).toFixed(3)} ${(Math.sin(a) * 2).toFixed(3)} ${(i / 30 - 1).toFixed(3)}`);
  }
  fs.writeFileSync(path.join(dir, 'gem.glb'), gemGlb());
  // A torus of 24 x 16 quads, over the show's 300 polygons: simplified on the way.
  const torus = [];
  for (let i = 0; i < 24; ++i) {
    for (let j = 0; j < 16; ++j) {
      const u = (i / 24) * 2 * Math.PI;
      const v = (j / 16) * 2 * Math.PI;
      const r = 3 + Math.cos(v);
      torus.push(`v ${(r * Math.cos(u)).toFixed(5)} ${Math.sin(v).toFixed(5)} ${(r * Math.sin(u)).toFixed(5)}`);
    }
  }
  const at = (i, j) => (i % 24) * 16 + (j % 16) + 1;
  for (let i = 0; i < 24; ++i) {
    for (let j = 0; j < 16; ++j) torus.push(`f ${at(i, j)} ${at(i, j + 1)} ${at(i + 1, j + 1)} ${at(i + 1, j)}`);
  }
  fs.writeFileSync(path.join(dir, 'torus.obj'), `${torus.join('\n')}\n`);
  fs.writeFileSync(path.join(dir, 'spiral.xyz'), `# a spiral\n${points.join('\n')}\n`);
}

// A GLB of a gem: an octahedron of two materials (one primitive each), placed by a node that
// moves and scales it, with 16-bit indexes in the binary chunk.
function gemGlb() {
  const positions = new Float32Array([1, 0, 0, -1, 0, 0, 0, 1.5, 0, 0, -1.5, 0, 0, 0, 1, 0, 0, -1]);
  const upper = [0, 2, 4, 4, 2, 1, 1, 2, 5, 5, 2, 0];
  const lower = [0, 4, 3, 4, 1, 3, 1, 5, 3, 5, 0, 3];
  const indexes = new Uint16Array([...upper, ...lower]);
  const bin = Buffer.alloc(positions.byteLength + indexes.byteLength);
  Buffer.from(positions.buffer).copy(bin, 0);
  Buffer.from(indexes.buffer).copy(bin, positions.byteLength);
  const gltf = {
    asset: {version: '2.0'},
    scene: 0,
    scenes: [{nodes: [0]}],
    nodes: [{mesh: 0, translation: [2, 0, 0], scale: [3, 3, 3]}],
    meshes: [{primitives: [{attributes: {POSITION: 0}, indices: 1, material: 0},
                           {attributes: {POSITION: 0}, indices: 2, material: 1}]}],
    materials: [{name: 'ruby', pbrMetallicRoughness: {baseColorFactor: [0.9, 0.1, 0.1, 1]}},
                {name: 'gold'}],
    accessors: [
      {bufferView: 0, componentType: 5126, count: 6, type: 'VEC3', min: [-1, -1.5, -1], max: [1, 1.5, 1]},
      {bufferView: 1, componentType: 5123, count: 12, type: 'SCALAR'},
      {bufferView: 1, byteOffset: 24, componentType: 5123, count: 12, type: 'SCALAR'},
    ],
    bufferViews: [{buffer: 0, byteOffset: 0, byteLength: positions.byteLength},
                  {buffer: 0, byteOffset: positions.byteLength, byteLength: indexes.byteLength}],
    buffers: [{byteLength: bin.length}],
  };
  return encodeGlb(gltf, bin);
}

// The native run of `program` with `file` converted by the native tool (`args`) in place of
// the show's own.
function nativeRunWith(program, file, args) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'retrace-own-'));
  try {
    fs.cpSync(nativeShow, scratch, {recursive: true});
    const convert = spawnSync(nativeTool, [...args, path.join(scratch, file)], {encoding: 'utf8'});
    assert.equal(convert.status, 0, `native ${args[0]}: ${convert.stderr}`);
    const log = path.join(scratch, 'frames.log');
    const run = spawnSync(path.join(scratch, program), ['--headless', '--frame-log', log], {cwd: scratch});
    assert.equal(run.status, 0, `native ${program}`);
    return fs.readFileSync(log, 'utf8');
  } finally {
    fs.rmSync(scratch, {recursive: true, force: true});
  }
}

// Drops files on the page as a person drags them from a file manager.
async function dropFiles(page, files) {
  const list = files.map((file) => ({name: path.basename(file), bytes: [...fs.readFileSync(file)]}));
  await page.evaluate((items) => {
    const transfer = new DataTransfer();
    for (const {name, bytes} of items) transfer.items.add(new File([new Uint8Array(bytes)], name));
    for (const type of ['dragenter', 'dragover', 'drop']) {
      document.getElementById('about').dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true, dataTransfer: transfer}));
    }
  }, list);
}

// What the page says of the next conversion.
function nextConversion(page) {
  return page.evaluate(() => new Promise((resolve) => {
    window.retrace.addEventListener('yourdata', (event) => resolve(event.detail), {once: true});
  }));
}

describe('your own data', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'retrace-own-data-'));
  before(() => makeOwnData(dir));
  after(() => fs.rmSync(dir, {recursive: true, force: true}));

  // Each plays in its part with the frames of the installed tool's conversion, line for line.
  const cases = [
    {what: 'an OBJ with its materials, picked', files: ['star.obj', 'star.mtl'], how: 'pick', program: 'facets',
     file: '3dflag.tsl', args: ['model2tsl', '--center', '--fit', '400', '--up', 'y', 'star.obj']},
    {what: 'an OBJ with its materials, dropped', files: ['star.obj', 'star.mtl'], how: 'drop', program: 'facets',
     file: '3dflag.tsl', args: ['model2tsl', '--center', '--fit', '400', '--up', 'y', 'star.obj']},
    {what: 'an OBJ over the limits, dropped', files: ['torus.obj'], how: 'drop', program: 'facets',
     file: '3dflag.tsl', args: ['model2tsl', '--center', '--fit', '400', '--up', 'y', 'torus.obj'],
     says: /simplified from 384 vertices and 384 polygons/},
    {what: 'a GLB, dropped', files: ['gem.glb'], how: 'drop', program: 'facets',
     file: '3dflag.tsl', args: ['model2tsl', '--center', '--fit', '400', '--up', 'y', 'gem.glb']},
    {what: 'a PNG, dropped', files: ['tiles.png'], how: 'drop', program: 'curtain',
     file: 'presents.pcx', args: ['image2pcx', '--fit', 'tiles.png']},
    {what: 'a point list, dropped', files: ['spiral.xyz'], how: 'drop', program: 'marbles',
     file: 'man.dot', args: ['xyz2dot', '--center', '--fit', '385', '--up', 'z', 'spiral.xyz']},
  ];
  for (const c of cases) {
    test(`${c.what}, plays in ${c.program} with the installed tool's frames`, {timeout: kVirtualRunTimeoutMs}, async () => {
      const args = c.args.map((a, i) => (i === c.args.length - 1 ? path.join(dir, a) : a));
      const expected = nativeRunWith(c.program, c.file, args);
      const {page, problems} = await openPage('?clock=virtual');
      try {
        await page.waitForFunction(() => window.retrace.parts.length === 5);
        // Nothing leaves the machine: the page fetches only its own files.
        const requests = [];
        page.on('request', (request) => requests.push(request.url()));
        const converted = nextConversion(page);
        const files = c.files.map((f) => path.join(dir, f));
        if (c.how === 'pick') {
          const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#data-choose')]);
          assert.ok(chooser.isMultiple(), 'the picker takes a model with its materials');
          await chooser.setFiles(files);
        }
        else await dropFiles(page, files);
        const detail = await converted;
        assert.ok(detail.ok, `not converted: ${detail.messages.join('\n')}`);
        assert.equal(detail.program, c.program);
        assert.deepEqual(await page.evaluate(() => window.retrace.yourData),
                         {[c.program]: {file: c.file, source: c.files[0]}});
        await page.waitForFunction((p) => window.retrace.frameLogs[p] !== undefined, c.program,
                                   {timeout: kVirtualRunTimeoutMs});
        assertSameLog(await page.evaluate((p) => window.retrace.frameLogs[p], c.program), expected, c.program);
        const said = await page.textContent('#data-messages');
        assert.match(said, new RegExp(`${c.files[0].replace('.', '\\.')} plays in ${c.program} in place of ${c.file}`));
        if (c.says) assert.match(said, c.says);
        assert.match(await page.textContent(`#parts button[data-program="${c.program}"]`), /with your/);
        for (const url of requests) {
          assert.ok(url.startsWith(`${base}/`) && fs.existsSync(path.join(site, new URL(url).pathname)), `fetched ${url}`);
          assert.equal(new URL(url).search, '', `sent something with ${url}`);
        }
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });
  }

  test('a picture of another size is scaled, and "Use the show\'s own again" brings the show back', {timeout: 120_000}, async () => {
    const {page, problems} = await openPage('?program=curtain&clock=virtual');
    try {
      await page.waitForFunction(() => window.retrace.frameLogs.curtain !== undefined, null, {timeout: 60_000});
      const own = await page.evaluate(() => window.retrace.frameLogs.curtain);
      // A JPEG the browser makes itself: 640 x 480, a smooth photo-like picture of many colours.
      const jpeg = await page.evaluate(async () => {
        const canvas = new OffscreenCanvas(640, 480);
        const context = canvas.getContext('2d');
        const gradient = context.createLinearGradient(0, 0, 640, 480);
        gradient.addColorStop(0, '#203080');
        gradient.addColorStop(0.5, '#f0c040');
        gradient.addColorStop(1, '#802020');
        context.fillStyle = gradient;
        context.fillRect(0, 0, 640, 480);
        context.fillStyle = '#ffffff';
        context.beginPath();
        context.arc(320, 240, 120, 0, 2 * Math.PI);
        context.fill();
        const blob = await canvas.convertToBlob({type: 'image/jpeg', quality: 0.9});
        return [...new Uint8Array(await blob.arrayBuffer())];
      });
      fs.writeFileSync(path.join(dir, 'sunset.jpg'), Buffer.from(jpeg));
      await page.evaluate(() => { window.retrace.frameLogs = {}; });
      const converted = nextConversion(page);
      await dropFiles(page, [path.join(dir, 'sunset.jpg')]);
      const detail = await converted;
      assert.ok(detail.ok, detail.messages.join('\n'));
      assert.match(detail.messages.join('\n'), /scaled from 640 x 480 to 267 x 200, black bars left and right/);
      await page.waitForFunction(() => window.retrace.frameLogs.curtain !== undefined, null, {timeout: 60_000});
      const yours = await page.evaluate(() => window.retrace.frameLogs.curtain);
      assert.notEqual(yours, own);
      await page.evaluate(() => { window.retrace.frameLogs = {}; });
      await page.click('#data-reset');
      // On the virtual clock the part has ended already: play it again.
      await page.evaluate(() => window.retrace.play('curtain'));
      await page.waitForFunction(() => window.retrace.frameLogs.curtain !== undefined, null, {timeout: 60_000});
      assertSameLog(await page.evaluate(() => window.retrace.frameLogs.curtain), own, 'curtain');
      assert.deepEqual(await page.evaluate(() => window.retrace.yourData), {});
      assert.equal(await page.isHidden('#data-reset'), true);
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });

  test('a file that does not fit is refused with the converter\'s messages, and the show keeps its own', {timeout: 60_000}, async () => {
    const refused = [
      {name: 'edges.obj', text: 'v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\nl 2 3\n', says: /edges\.obj: the model has no faces/},
      {name: 'cloud.xyz', text: '1 2 3\n4 five 6\n', says: /line 2: 'five' is not a number/},
      {name: 'scan.ply', text: 'ply\nformat ascii 1.0\nend_header\n', says: /scan\.ply: the file holds no points/},
      {name: 'part.stl', text: 'solid part\nendsolid part\n', says: /part\.stl: not a model \(OBJ, glTF, GLB and PLY\).*installed retrace-data reads more/},
      {name: 'logo.svg', text: '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>', says: /logo\.svg: not a model/},
      {name: 'broken.png', text: 'not a picture', says: /broken\.png: the browser cannot decode this picture/},
      {name: 'notes.doc', text: 'hello', says: /notes\.doc: not a model/},
    ];
    const {page, problems} = await openPage('?clock=virtual');
    try {
      await page.waitForFunction(() => window.retrace.parts.length === 5);
      for (const r of refused) {
        fs.writeFileSync(path.join(dir, r.name), r.text);
        const converted = nextConversion(page);
        await dropFiles(page, [path.join(dir, r.name)]);
        const detail = await converted;
        assert.equal(detail.ok, false, r.name);
        assert.match(detail.messages.join('\n'), r.says, r.name);
        const said = await page.textContent('#data-messages');
        assert.match(said, r.says, r.name);
        assert.match(said, /Nothing was changed/, r.name);
      }
      assert.deepEqual(await page.evaluate(() => window.retrace.yourData), {});
      assert.equal(await page.evaluate(() => window.retrace.state), 'idle');
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });
});

describe('offline', () => {
  test('after one visit the page loads and plays without the server', {timeout: 90_000}, async () => {
    const ownServer = await serve(site);
    const ownBase = `http://127.0.0.1:${ownServer.address().port}`;
    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      await page.goto(`${ownBase}/`);
      // Active only once every file of the site is in its cache.
      await page.evaluate(() => navigator.serviceWorker.ready);
      const closed = new Promise((resolve) => ownServer.close(resolve));
      ownServer.closeAllConnections();
      await closed;
      const offline = await context.newPage();
      const problems = [];
      offline.on('pageerror', (error) => problems.push(error.message));
      await offline.goto(`${ownBase}/#facets@5`);
      await offline.waitForFunction(() => window.retrace.state === 'playing', null, {timeout: 60_000});
      assert.equal(await offline.evaluate(() => window.retrace.part), 'facets');
      const icon = await offline.evaluate(async () => (await fetch('favicon.svg')).status);
      assert.equal(icon, 200);
      // The converter is kept too: a picture dropped offline plays.
      const picture = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'retrace-offline-')), 'dots.png');
      fs.writeFileSync(picture, encodePng(320, 200, (x, y) => ((x ^ y) & 8 ? [255, 255, 0] : [0, 0, 96])));
      const converted = nextConversion(offline);
      await dropFiles(offline, [picture]);
      const detail = await converted;
      fs.rmSync(path.dirname(picture), {recursive: true, force: true});
      assert.ok(detail.ok, detail.messages.join('\n'));
      await offline.waitForFunction(() => window.retrace.part === 'curtain' && window.retrace.state === 'playing', null,
                                    {timeout: 30_000});
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
      ownServer.close();
    }
  });
});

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

  test('a part chosen while another loads is the only one that plays', {timeout: 60_000}, async () => {
    delayed.set('nebula.js', 1500);
    const {page, problems} = await openPage('#nebula');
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

describe('what cannot be played is said in the status line', () => {
  const cases = [
    {query: '?program=nosuch', missing: null, message: /no program named "nosuch"/},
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

// ---- Fingers, keyboards, screens and time ------------------------------------------------

const kPhone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const axeSource = fs.readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), 'node_modules/axe-core/axe.min.js'), 'utf8');

// The show's time while it plays, read with the seek it answers: the 'seeked' event's part
// and time, on the show's time line.
const showTimeOf = (detail) => {
  const part = showParts().find((p) => p.name === detail.part);
  return part.start + detail.time;
};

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
      assert.match(during.preview ?? '', new RegExp(`^${showParts()[index].name} ${Math.floor(seconds)}`), 'the part and its time');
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

describe('screens', () => {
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
      const result = await page.evaluate(async ([frameBase64, shownBase64]) => {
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
        const scale = Math.round((box.width * ratio) / 320);
        const x0 = Math.round(box.left * ratio);
        const y0 = Math.round(box.top * ratio);
        let differ = 0;
        for (let y = 0; y < 240 * scale; ++y) {
          for (let x = 0; x < 320 * scale; ++x) {
            const g = ((y0 + y) * got.width + x0 + x) * 4;
            const w = (Math.floor(y / scale) * 320 + Math.floor(x / scale)) * 4;
            if (got.data[g] !== want.data[w] || got.data[g + 1] !== want.data[w + 1] || got.data[g + 2] !== want.data[w + 2]) ++differ;
          }
        }
        // The frame itself is not black: the comparison means something.
        let lit = 0;
        for (let i = 0; i < want.data.length; i += 4) lit += want.data[i] + want.data[i + 1] + want.data[i + 2] > 0 ? 1 : 0;
        return {differ, scale, width: box.width * ratio, lit};
      }, [frame.bytes.toString('base64'), shown.toString('base64')]);
      assert.equal(result.scale, 4);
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

describe('a link that carries your own model', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'retrace-link-'));
  before(() => makeOwnData(dir));
  after(() => fs.rmSync(dir, {recursive: true, force: true}));

  // A page that keeps every 'yourdata' event from its first moment.
  async function linkPage(url) {
    const context = await browser.newContext({viewport: {width: 1100, height: 800}});
    const page = await context.newPage();
    const problems = [];
    const requests = [];
    page.on('pageerror', (error) => problems.push(error.message));
    page.on('request', (request) => requests.push(request.url()));
    await page.addInitScript(() => {
      window.yourDataEvents = [];
      document.addEventListener('DOMContentLoaded', () => {
        window.retrace.addEventListener('yourdata', (event) => window.yourDataEvents.push(event.detail));
      });
    });
    await page.goto(url);
    return {context, page, problems, requests};
  }
  const toBase64Url = (bytes) => Buffer.from(bytes).toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');

  test('plays in a fresh browser with the installed tool\'s frames; a damaged or hostile one is refused', {timeout: 300_000}, async () => {
    // Your model, dropped and playing; the link carries it.
    const {context, page, problems} = await newPlayerPage();
    let fragment;
    try {
      await page.goto(`${base}/`);
      await page.waitForFunction(() => window.retrace.parts.length === 5);
      const converted = nextConversion(page);
      await dropFiles(page, [path.join(dir, 'star.obj'), path.join(dir, 'star.mtl')]);
      assert.ok((await converted).ok);
      await page.waitForFunction(() => window.retrace.part === 'facets' && window.retrace.state === 'playing', null, {timeout: 30_000});
      await page.waitForFunction(() => window.retrace.link.includes('&own='), null, {timeout: 10_000});
      const link = await page.evaluate(() => window.retrace.link);
      fragment = link.slice(link.indexOf('#'));
      assert.match(fragment, /^#facets@\d+(\.\d)?&own=[A-Za-z0-9_-]+$/);
      assert.ok(fragment.length < 8192, `the link carries ${fragment.length} characters`);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }

    const expected = nativeRunWith('facets', '3dflag.tsl',
                                   ['model2tsl', '--center', '--fit', '400', '--up', 'y', path.join(dir, 'star.obj')]);
    const own = nativeRun('facets').frameLog;
    const bomb = toBase64Url(zlib.deflateRawSync(Buffer.alloc(4 << 20)));
    const head = fragment.slice(0, fragment.indexOf('&own=') + 5);
    const payload = fragment.slice(head.length);
    const cases = [
      {what: 'the link as copied', hash: fragment, ok: true, log: expected},
      {what: 'cut short', hash: `${head}${payload.slice(0, Math.floor(payload.length / 8) * 4)}`, says: /refused: it is damaged/, log: own},
      {what: 'not base64url', hash: '#facets@0&own=%3Cscript%3E', says: /refused: it is not data the page wrote/},
      {what: 'a bomb of 4 MB', hash: `#facets@0&own=${bomb}`, says: /refused: it unpacks to more than 1024 KB/},
      {what: 'not an object', hash: `#facets@0&own=${toBase64Url(zlib.deflateRawSync(Buffer.from('not an object of the show at all')))}`,
       says: /refused: it is not a file facets can play/},
    ];
    for (const c of cases) {
      const {context: fresh, page: opened, problems: trouble, requests} = await linkPage(`${base}/?program=facets&clock=virtual${c.hash}`);
      try {
        await opened.waitForFunction(() => window.yourDataEvents.length > 0, null, {timeout: 60_000});
        const [detail] = await opened.evaluate(() => window.yourDataEvents);
        assert.equal(detail.ok, c.ok === true, `${c.what}: ${detail.messages.join('\n')}`);
        if (c.ok) {
          assert.deepEqual(await opened.evaluate(() => window.retrace.yourData),
                           {facets: {file: '3dflag.tsl', source: 'data from the link'}});
        } else {
          assert.match(await opened.textContent('#data-messages'), c.says, c.what);
          assert.deepEqual(await opened.evaluate(() => window.retrace.yourData), {}, c.what);
        }
        if (c.log) {
          await opened.waitForFunction(() => window.retrace.frameLogs.facets !== undefined, null, {timeout: kVirtualRunTimeoutMs});
          assertSameLog(await opened.evaluate(() => window.retrace.frameLogs.facets), c.log, `facets, ${c.what}`);
        } else {
          await opened.waitForFunction(() => window.retrace.part === 'facets', null, {timeout: 30_000});
        }
        // Nothing is sent anywhere: only the page's own files are fetched, with no query of ours.
        for (const url of requests) {
          assert.ok(url.startsWith(`${base}/`), `fetched ${url}`);
          assert.ok(!url.includes('own='), `sent the data with ${url}`);
        }
        assert.deepEqual(trouble, [], c.what);
      } finally {
        await fresh.close();
      }
    }
  });
});
