// The show in a real browser: headless Chromium (Debian's, found on PATH) loads the page
// from a static server on localhost. On the virtual clock every program's frame log must
// equal, line for line, the native headless run's; on the real clock the canvas must show
// moving stars, and a key must end the credits.
//
// RETRACE_WEB_SITE: the assembled page (default build-web/site);
// RETRACE_NATIVE_SHOW: a native show folder (default build/show);
// RETRACE_SCREENSHOT: where to save a screenshot of the page (default build-web/page.png).
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.RETRACE_WEB_SITE ?? path.join(repo, 'build-web/site'));
const nativeShow = path.resolve(process.env.RETRACE_NATIVE_SHOW ?? path.join(repo, 'build/show'));
const screenshotPath = path.resolve(process.env.RETRACE_SCREENSHOT ?? path.join(repo, 'build-web/page.png'));
const manifest = JSON.parse(fs.readFileSync(path.join(repo, 'web/programs.json'), 'utf8'));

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
      await page.waitForFunction(() => window.retrace.state === 'running', null, {timeout: 20_000});
      await page.waitForTimeout(4000);
      const first = await litPixels(page);
      await page.waitForTimeout(500);
      const second = await litPixels(page);
      assert.ok(first.length >= 10, `only ${first.length} stars lit after 4 s`);
      assert.notDeepEqual(first, second, 'the stars did not move in half a second');
      assert.equal(await page.evaluate(() => window.retrace.state), 'running');
      fs.mkdirSync(path.dirname(screenshotPath), {recursive: true});
      await page.screenshot({path: screenshotPath});
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });

  test('a program chosen while another loads is the only one that plays', {timeout: 60_000}, async () => {
    delayed.set('nebula.js', 1500);
    const {page, problems} = await openPage('?program=nebula');
    try {
      await page.waitForFunction(() => window.retrace.program === 'nebula' && window.retrace.state === 'loading');
      await page.click('button[data-program="marbles"]');
      await page.waitForFunction(() => window.retrace.program === 'marbles' && window.retrace.state === 'running',
                                 null, {timeout: 20_000});
      await page.waitForTimeout(2500);  // nebula's script has come by now
      assert.match(await page.textContent('#status'), /^marbles/);
      assert.equal(await page.evaluate(() => window.retrace.program), 'marbles');
      assert.deepEqual(problems, []);
    } finally {
      delayed.clear();
      await page.close();
    }
  });

  test('a key press ends epilogue with status 0', {timeout: 60_000}, async () => {
    const {page, problems} = await openPage('?program=epilogue');
    try {
      await page.waitForFunction(() => window.retrace.state === 'running', null, {timeout: 20_000});
      await page.waitForTimeout(1500);
      assert.equal(await page.evaluate(() => window.retrace.state), 'running', 'ended before the key');
      await page.keyboard.press('Space');
      const result = await waitForEnd(page, 10_000);
      assert.equal(result.state, 'done', result.error);
      assert.equal(result.exitStatus, 0);
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });

  test('another choice stops the running program and plays the new one', {timeout: 60_000}, async () => {
    const {page, problems} = await openPage('?program=nebula');
    try {
      await page.waitForFunction(() => window.retrace.state === 'running', null, {timeout: 20_000});
      await page.click('button[data-program="epilogue"]');
      await page.waitForFunction(() => window.retrace.program === 'epilogue' && window.retrace.state === 'running',
                                 null, {timeout: 20_000});
      await page.click('#stop');
      await page.waitForFunction(() => window.retrace.state === 'stopped', null, {timeout: 10_000});
      assert.match(await page.textContent('#status'), /Stopped/);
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
        await page.waitForFunction(() => document.querySelectorAll('#programs button').length > 1);
        assertWholeScaleThatFits(await measure(page), 'window');
      } finally {
        await page.close();
      }
    });
  }

  test('the full-screen button fills the screen and scales again', async () => {
    const page = await browser.newPage({viewport: {width: 1000, height: 700}});
    try {
      await page.goto(`${base}/`);
      await page.click('#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
      await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().height >= 480);
      const size = await measure(page);
      assertWholeScaleThatFits(size, 'full screen');
      await page.click('#fullscreen', {force: true}).catch(() => page.evaluate(() => document.exitFullscreen()));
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
    {query: '?program=nebula', missing: 'nebula.wasm', message: /nebula stopped/},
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
