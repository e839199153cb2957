// The show in a real browser, what every browser test shares: headless Chromium (Debian's,
// found on PATH) loads the page from a static server on localhost, and the native runs the
// page's frames must equal. Each *.test.mjs beside this file tests one concern of the page.
//
// RETRACE_WEB_SITE: the assembled page (default build-web/site);
// RETRACE_NATIVE_SHOW: a native show folder (default build/show);
// RETRACE_DATA_TOOL: the native retrace-data (default build/tools/retrace-data/retrace-data);
// RETRACE_SCREENSHOT: where to save a screenshot of the page (default build-web/page.png).
import {after, before} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {encodeGlb} from '../glb.mjs';
import {encodePng} from '../../../scripts/rgb-png.mjs';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const site = path.resolve(process.env.RETRACE_WEB_SITE ?? path.join(repo, 'build-web/site'));
export const nativeShow = path.resolve(process.env.RETRACE_NATIVE_SHOW ?? path.join(repo, 'build/show'));
export const nativeTool = path.resolve(process.env.RETRACE_DATA_TOOL ?? path.join(repo, 'build/tools/retrace-data/retrace-data'));
export const screenshotPath = path.resolve(process.env.RETRACE_SCREENSHOT ?? path.join(repo, 'build-web/page.png'));
export const manifest = JSON.parse(fs.readFileSync(path.join(repo, 'parts.json'), 'utf8'));

// The credits run until a key; every other program ignores the keyboard.
export const kKeysFor = {epilogue: '5000'};
export const kVirtualRunTimeoutMs = 180_000;

export const kContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// The site's table of its files' names (the build names each after its content; see
// web/site-files.js): the page's name of a file -> its name in the site.
export function siteNames(dir = site) {
  const html = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
  const table = html.match(/<script type="application\/json" id="site-files">(.*?)<\/script>/s);
  return table ? JSON.parse(table[1]) : {};
}
export const siteFile = (name) => siteNames()[name] ?? name;

// Files the server answers 404 for, as a broken deployment would, and files it answers
// late (name -> milliseconds), as a slow network would; by the page's names of them.
export const withheld = new Set();
export const delayed = new Map();

// Serves `dir` read-only on 127.0.0.1 at a free port; nothing outside it. As a static host
// would, it serves the .br or .gz beside a file when the browser takes it.
export function serve(dir) {
  const pageNames = new Map(Object.entries(siteNames(dir)).map(([name, inSite]) => [inSite, name]));
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const relative = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(dir, relative);
    const name = pageNames.get(relative) ?? relative;
    if (!file.startsWith(dir + path.sep) || withheld.has(name) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    const accepted = String(request.headers['accept-encoding'] ?? '');
    const encoding = [['br', '.br'], ['gzip', '.gz']].find(([coding, ext]) => accepted.includes(coding) && fs.existsSync(file + ext));
    setTimeout(() => {
      response.writeHead(200, {
        'Content-Type': kContentTypes[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
        ...(encoding ? {'Content-Encoding': encoding[0]} : {}),
      });
      fs.createReadStream(encoding ? file + encoding[1] : file).pipe(response);
    }, delayed.get(name) ?? 0);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export function findOnPath(names) {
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

// Debian's Chromium, found on PATH. No GPU on the machine, and no network: keep Chromium
// from reaching for either.
export function launchChromium() {
  const executablePath = findOnPath(['chromium', 'chromium-browser']);
  assert.ok(executablePath, 'no chromium on PATH (Debian package chromium)');
  return chromium.launch({
    executablePath,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// The native headless run of `program` with the same keys, once per combination.
export const nativeRuns = new Map();
export function nativeRun(program, keys) {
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
export function assertSameLog(actual, expected, program) {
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

export let server;
export let browser;
export let base;

// Each test file's server and browser, started before its tests and ended after them.
export function useBrowser() {
  before(async () => {
    assert.ok(fs.existsSync(path.join(site, 'index.html')), `no page in ${site}: run scripts/build-web.sh`);
    for (const program of manifest.show) {
      assert.ok(fs.existsSync(path.join(nativeShow, program)), `no native ${program} in ${nativeShow}`);
    }
    server = await serve(site);
    base = `http://127.0.0.1:${server.address().port}`;
    browser = await launchChromium();
  });

  after(async () => {
    await browser?.close();
    await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  });
}

// `waitUntil` as page.goto takes it (by default the load event, which a program's script that
// the page inserts early holds back).
export async function openPage(query, waitUntil = 'load') {
  const page = await browser.newPage({viewport: {width: 1100, height: 860}});
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(`${base}/${query}`, {waitUntil});
  return {page, problems};
}

export async function waitForEnd(page, timeout) {
  await page.waitForFunction(() => ['done', 'error'].includes(window.retrace.state), null, {timeout});
  return page.evaluate(() => window.retrace);
}

export function virtualQuery(program, keys) {
  return `?program=${program}&clock=virtual${keys ? `&keys=${keys}` : ''}`;
}

export const kTicksPerSecond = 25175000;
export const compositionTicks = (retrace) => retrace * 420000 + 35 * 800;
// The parts as the page plays them: their order, lengths (from the site's list) and starts.
export const siteList = () => JSON.parse(fs.readFileSync(path.join(site, siteFile('programs.json')), 'utf8'));
export function showParts() {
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
export function nativeLineAt(program, seconds) {
  const log = nativeRun(program, program === 'epilogue' ? '40000' : undefined).frameLog;
  const target = Math.round(seconds * kTicksPerSecond);
  let found = null;
  for (const line of log.trim().split('\n').slice(1)) {
    if (compositionTicks(Number(line.split('\t')[1])) > target) break;
    found = line;
  }
  return found;
}
export function nativeLineOfRetrace(program, retraceNumber) {
  const log = nativeRun(program, program === 'epilogue' ? '40000' : undefined).frameLog;
  return log.split('\n').find((line) => line.split('\t')[1] === String(retraceNumber)) ?? null;
}

export async function newPlayerPage(options = {}) {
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
export const state = (page) => page.evaluate(() => window.retrace.state);
export const waitForState = (page, wanted, timeout = 30_000) =>
  page.waitForFunction((s) => window.retrace.state === s, wanted, {timeout});
// Seeks on the show's time line through the API and returns the first frame painted after it.
export async function seekAndWait(page, seconds) {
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
export function pngSize(buffer) {
  assert.equal(buffer.subarray(1, 4).toString('latin1'), 'PNG', 'not a PNG');
  return {width: buffer.readUInt32BE(16), height: buffer.readUInt32BE(20)};
}
export async function downloaded(page, action) {
  const [download] = await Promise.all([page.waitForEvent('download', {timeout: 60_000}), action()]);
  return {name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path())};
}

// A PNG of red, green, blue pixels, as every browser and decoder reads it.
export {encodePng};

// Files to bring, made in `dir`: the show's own star taken out as an OBJ with its materials,
// a torus too large for the show, a GLB, a picture of the show's size with 216 colours, and a
// point list.
export function makeOwnData(dir) {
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
export function gemGlb() {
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
export function nativeRunWith(program, file, args) {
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
export async function dropFiles(page, files) {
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
export function nextConversion(page) {
  return page.evaluate(() => new Promise((resolve) => {
    window.retrace.addEventListener('yourdata', (event) => resolve(event.detail), {once: true});
  }));
}

export const kPhone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
export const axeSource = fs.readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), '../node_modules/axe-core/axe.min.js'), 'utf8');

// The show's time while it plays, read with the seek it answers: the 'seeked' event's part
// and time, on the show's time line.
export const showTimeOf = (detail) => {
  const part = showParts().find((p) => p.name === detail.part);
  return part.start + detail.time;
};

