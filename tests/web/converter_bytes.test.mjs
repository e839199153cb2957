// One reader for each model format on the machine and in the page: the page's converter
// (retrace-data compiled to WebAssembly, run through web/converter.js) gives the very bytes
// of the installed tool's `model2tsl FILE OUT` (its default placement) for the same OBJ,
// glTF and GLB files, the files the import library once read otherwise among them, and
// textured ones, whose pictures the browser decodes.
//
// RETRACE_WEB_SITE: the assembled page (default build-web/site);
// RETRACE_DATA_TOOL: the native retrace-data (default build/tools/retrace-data/retrace-data).
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {encodeGlb} from './glb.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.RETRACE_WEB_SITE ?? path.join(repo, 'build-web/site'));
const nativeTool = path.resolve(process.env.RETRACE_DATA_TOOL ?? path.join(repo, 'build/tools/retrace-data/retrace-data'));

const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.json': 'application/json', '.svg': 'image/svg+xml'};

// Serves `dir` read-only on 127.0.0.1 at a free port; nothing outside it.
function serve(dir) {
  const server = http.createServer((request, response) => {
    const relative = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(dir, relative);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function findOnPath(names) {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of names) {
      try {
        fs.accessSync(path.join(dir, name), fs.constants.X_OK);
        return path.join(dir, name);
      } catch {
        // not here
      }
    }
  }
  return null;
}

// A tetrahedron with one material, as glTF JSON and its buffer: float positions, then
// unsigned short indices.
function tetrahedron() {
  const positions = new Float32Array([0, 0, 0, 1.5, 0, 0, 0, 1.5, 0, 0, 0, 1.5]);
  const indices = new Uint16Array([0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3]);
  const bin = Buffer.concat([Buffer.from(positions.buffer), Buffer.from(indices.buffer)]);
  const doc = {
    asset: {version: '2.0'},
    scene: 0,
    scenes: [{nodes: [0]}],
    nodes: [{mesh: 0, rotation: [0, 0.3826834, 0, 0.9238795], translation: [2, 0, -1]}],
    meshes: [{primitives: [{attributes: {POSITION: 0}, indices: 1, material: 0}]}],
    materials: [{name: 'Paint', pbrMetallicRoughness: {baseColorFactor: [0.1, 0.7, 0.2, 1]}}],
    accessors: [
      {bufferView: 0, componentType: 5126, count: 4, type: 'VEC3', min: [0, 0, 0], max: [1.5, 1.5, 1.5]},
      {bufferView: 1, componentType: 5123, count: 12, type: 'SCALAR'},
    ],
    bufferViews: [{buffer: 0, byteOffset: 0, byteLength: 48}, {buffer: 0, byteOffset: 48, byteLength: 24}],
    buffers: [{byteLength: bin.length}],
  };
  return {doc, bin};
}

// Two quads on the red and the blue half of a picture (tests/retrace-data/fixtures).
function textured(name) {
  return fs.readFileSync(path.join(repo, 'tests/retrace-data/fixtures/textured', name));
}

// The files of each case, by name; the first is the model.
function fixtures() {
  const {doc, bin} = tetrahedron();
  const separate = structuredClone(doc);
  separate.buffers[0].uri = 'tetra.bin';
  return [
    {what: 'an OBJ whose numbers the import library misread, with w and three material files',
     files: {
       'odd.obj': 'mtllib gone.mtl also-gone.mtl paint.mtl\n' +
                  'v .8e-1 0 0 1\nv 2.5 -.7e+0 0 2\nv 0 2 .5\nv 0 0 -1.25e+0\n' +
                  'usemtl Red\nf 1 3 2\nusemtl Blue\nf 1 2 4\nf 2 3 4\nf 1 4 3\n',
       'paint.mtl': 'newmtl Red\nKd 0.9 0.1 0.1\nnewmtl Blue\nKd 0.1 0.2 0.9\n',
     }},
    {what: 'an OBJ with a face that crosses itself', files: {
       'bow.obj': 'v 0 0 0\nv 1 1 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nv 1 1 1\nf 1 2 3 4\nf 1 3 5\nf 3 2 6\nf 1 5 4\n',
     }},
    {what: 'a glTF with its buffer beside it', files: {'tetra.gltf': JSON.stringify(separate), 'tetra.bin': bin}},
    {what: 'a GLB', files: {'tetra.glb': encodeGlb(doc, bin)}},
    {what: 'a GLB that holds its texture', files: {'quads.glb': textured('quads.glb')}},
    {what: 'an OBJ with its texture beside it',
     files: {'quads.obj': textured('quads.obj'), 'quads.mtl': textured('quads.mtl'), 'rb.png': textured('rb.png')}},
  ];
}

let server;
let browser;
let base;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'retrace-converter-bytes-'));

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'retrace-data.wasm')), `no page in ${site}: run scripts/build-web.sh`);
  assert.ok(fs.existsSync(nativeTool), `no native retrace-data at ${nativeTool}`);
  const executablePath = findOnPath(['chromium', 'chromium-browser']);
  assert.ok(executablePath, 'no chromium on PATH (Debian package chromium)');
  server = await serve(site);
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  fs.rmSync(scratch, {recursive: true, force: true});
});

describe('the page converts a model into the bytes of the installed tool', () => {
  for (const c of fixtures()) {
    test(c.what, {timeout: 60_000}, async () => {
      const dir = fs.mkdtempSync(path.join(scratch, 'case-'));
      for (const [name, bytes] of Object.entries(c.files)) fs.writeFileSync(path.join(dir, name), bytes);
      const model = Object.keys(c.files)[0];
      const native = spawnSync(nativeTool, ['model2tsl', model, 'out.tsl'], {cwd: dir, encoding: 'utf8'});
      assert.equal(native.status, 0, `the installed tool refused it: ${native.stderr}`);
      const expected = fs.readFileSync(path.join(dir, 'out.tsl'));

      const page = await browser.newPage();
      const problems = [];
      page.on('pageerror', (error) => problems.push(error.message));
      try {
        await page.goto(`${base}/`);
        const files = Object.entries(c.files).map(([name, bytes]) => ({name, bytes: Array.from(Buffer.from(bytes))}));
        const result = await page.evaluate(async (list) => {
          const picked = list.map((f) => new File([new Uint8Array(f.bytes)], f.name));
          const {RetraceConverter} = await import('./converter.js');
          const r = await RetraceConverter.convert(picked, {up: 'y'});
          return {ok: r.ok, bytes: r.bytes ? Array.from(r.bytes) : null, messages: r.messages};
        }, files);
        assert.ok(result.ok, `the page refused it: ${result.messages.join('\n')}`);
        assert.deepEqual(Buffer.from(result.bytes), expected, 'the page and the installed tool made different objects');
        // The same warnings, in the page's words as on the machine.
        for (const line of native.stderr.split('\n').filter((l) => l.includes('warning'))) {
          assert.ok(result.messages.some((m) => m.includes(line.replace(/^retrace-data model2tsl: /, ''))),
                    `the page does not say: ${line}\n${result.messages.join('\n')}`);
        }
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });
  }
});
