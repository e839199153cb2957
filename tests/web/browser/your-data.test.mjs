// Your own data: dropped, chosen or carried by a link, converted in the page and played.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {assertSameLog, base, browser, dropFiles, kVirtualRunTimeoutMs, makeOwnData, nativeRun, nativeRunWith, newPlayerPage, nextConversion, openPage, site, useBrowser} from './helpers.mjs';

useBrowser();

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
      assert.match(fragment, /^#facets@\d+:\d\d\.\d{1,6}(&paused)?&own=[A-Za-z0-9_-]+$/);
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
