// One reader for each format on the machine and in the page: the page's converter
// (retrace-data compiled to WebAssembly, run through web/converter.js) gives the very bytes
// of the installed tool's plainest command (`model2tsl FILE OUT`, `image2pcx FILE OUT`,
// `xyz2dot FILE OUT`) for a file of each format the format table (formats.json) gives the
// page, the files the import library once read otherwise among them, and textured ones,
// whose pictures the browser decodes; and the page's `check` says what the tool's says.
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
import {launchChromium} from './browser/helpers.mjs';
import {encodeGlb} from './glb.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.RETRACE_WEB_SITE ?? path.join(repo, 'build-web/site'));
const nativeTool = path.resolve(process.env.RETRACE_DATA_TOOL ?? path.join(repo, 'build/tools/retrace-data/retrace-data'));

const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.json': 'application/json', '.svg': 'image/svg+xml'};

// Serves `dir` read-only on 127.0.0.1 at a free port; nothing outside it but the page's own
// modules under src/ (the site bundles them): the test imports the converter's.
function serve(dir) {
  const server = http.createServer((request, response) => {
    const relative = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).replace(/^\/+/, '') || 'index.html';
    const [from, inside] = relative.startsWith('src/') ? [path.join(repo, 'web'), relative.slice(4)] : [dir, relative];
    const file = path.resolve(from, inside);
    if (!file.startsWith(from + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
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
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no page in ${site}: run scripts/build-web.sh`);
  assert.ok(fs.existsSync(nativeTool), `no native retrace-data at ${nativeTool}`);
  server = await serve(site);
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  fs.rmSync(scratch, {recursive: true, force: true});
});

// The own-data fixtures (tests/retrace-data/fixtures/own-data).
function ownData(name) {
  return fs.readFileSync(path.join(repo, 'tests/retrace-data/fixtures/own-data', name));
}

// A 24-bit BMP of the PNG fixture's picture, made here (it is large).
function bmpOfPicture() {
  const width = 320;
  const height = 200;
  const row = width * 3;
  const out = Buffer.alloc(54 + row * height);
  out.write('BM', 0, 'latin1');
  out.writeUInt32LE(out.length, 2);
  out.writeUInt32LE(54, 10);
  out.writeUInt32LE(40, 14);
  out.writeInt32LE(width, 18);
  out.writeInt32LE(height, 22);
  out.writeUInt16LE(1, 26);
  out.writeUInt16LE(24, 28);
  out.writeUInt32LE(row * height, 34);
  // The picture's four areas, as the PNG fixture has them; rows from the bottom, as BGR.
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      let c = [0x20, 0x30, 0x80];
      if (x < 160 && y < 100) c = [0xe0, 0x40, 0x20];
      if ((x - 240) ** 2 + (y - 140) ** 2 <= 40 ** 2) c = [0x30, 0xc0, 0x30];
      if (x <= 60 && y >= 150) c = [0, 0, 0];
      out.set([c[2], c[1], c[0]], 54 + (height - 1 - y) * row + x * 3);
    }
  }
  return out;
}

// A .gltf that keeps its texture in its separate .bin: the textured GLB's chunks apart.
function gltfWithTextureInBin() {
  const glb = textured('quads.glb');
  const jsonLength = glb.readUInt32LE(12);
  const doc = JSON.parse(glb.subarray(20, 20 + jsonLength).toString('utf8'));
  const binAt = 20 + jsonLength;
  const bin = glb.subarray(binAt + 8, binAt + 8 + glb.readUInt32LE(binAt));
  doc.buffers[0].uri = 'quads.bin';
  return {'quads.gltf': JSON.stringify(doc), 'quads.bin': bin};
}

// One file of each of the page's formats in the table that fixtures() has none of, by the
// table's row: its files (the first the one converted) and the installed tool's command.
function formatFixtures() {
  return [
    {row: 'PLY', kind: 'model', what: 'a PLY whose faces have colours', files: {'faces.ply': ownData('faces.ply')}},
    {row: 'glTF', kind: 'model', what: 'a glTF whose texture is in its separate .bin', files: gltfWithTextureInBin()},
    {row: 'PNG', kind: 'picture', what: 'a PNG', files: {'picture.png': ownData('picture.png')}},
    {row: 'JPEG', kind: 'picture', what: 'a JPEG', files: {'picture.jpg': ownData('picture.jpg')}},
    {row: 'WebP', kind: 'picture', what: 'a WebP', files: {'picture.webp': ownData('picture.webp')}},
    {row: 'BMP', kind: 'picture', what: 'a BMP', files: {'picture.bmp': bmpOfPicture()}},
    {row: 'GIF', kind: 'picture', what: 'a GIF', files: {'picture.gif': ownData('picture.gif')}},
    {row: 'x y z text', kind: 'points', what: 'a scanned cloud as text, in metres', files: {'cloud.csv': 'X,Y,Z\n0.01,0.02,0.03\n0.05,0.02,0.03\n0.01,0.06,0.03\n0.01,0.02,0.07\n'}},
    {row: 'x y z text', kind: 'points', what: 'a chemistry XYZ molecule', files: {'methane.xyz': '5\nmethane\nC 0 0 0\nH 0.63 0.63 0.63\nH -0.63 -0.63 0.63\nH -0.63 0.63 -0.63\nH 0.63 -0.63 -0.63\n'}},
    {row: 'PLY', kind: 'points', what: 'a PLY point cloud', files: {'cloud.ply': ownData('cloud.ply')}},
    {row: 'PDB', kind: 'points', what: 'a PDB molecule', files: {'water.pdb':
      'ATOM      1  O   HOH A   1      10.000  12.500  -3.250  1.00  0.00           O\n' +
      'ATOM      2  H1  HOH A   1      10.957  12.500  -3.250  1.00  0.00           H\n' +
      'HETATM    3 NA    NA A   2      14.000  10.000  -1.000  1.00  0.00          NA\n'}},
  ];
}

const kCommands = {model: ['model2tsl', 'out.tsl'], picture: ['image2pcx', 'out.pcx'], points: ['xyz2dot', 'out.dot']};

// The picture of a PCX file: each pixel's colour, whatever the palette's order.
function pcxColours(bytes) {
  const palette = bytes.subarray(bytes.length - 768);
  const pixels = [];
  let at = 128;
  while (pixels.length < 64000 && at < bytes.length - 769) {
    const b = bytes[at++];
    const [count, value] = b >= 0xc0 ? [b & 0x3f, bytes[at++]] : [1, b];
    for (let i = 0; i < count; i++) pixels.push(value);
  }
  return pixels.map((i) => [palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]]);
}

describe('the page converts a file into the bytes of the installed tool', () => {
  const cases = [...fixtures().map((c) => ({...c, kind: 'model'})), ...formatFixtures()];
  test('every format the table gives the page has a case here', () => {
    const table = JSON.parse(fs.readFileSync(path.join(repo, 'tools/retrace-data/formats.json'), 'utf8'));
    for (const row of table.formats.filter((r) => r.page && r.kind in kCommands)) {
      const has = cases.some((c) => c.kind === row.kind && (c.row === row.name || Object.keys(c.files)[0].endsWith(`.${row.extensions[0]}`)));
      assert.ok(has, `no case for ${row.name} (${row.kind})`);
    }
  });
  for (const c of cases) {
    test(c.what, {timeout: 60_000}, async () => {
      const dir = fs.mkdtempSync(path.join(scratch, 'case-'));
      for (const [name, bytes] of Object.entries(c.files)) fs.writeFileSync(path.join(dir, name), bytes);
      const model = Object.keys(c.files)[0];
      const [command, output] = kCommands[c.kind];
      const native = spawnSync(nativeTool, [command, model, output], {cwd: dir, encoding: 'utf8'});
      assert.equal(native.status, 0, `the installed tool refused it: ${native.stderr}`);
      const expected = fs.readFileSync(path.join(dir, output));

      const page = await browser.newPage();
      const problems = [];
      page.on('pageerror', (error) => problems.push(error.message));
      try {
        await page.goto(`${base}/`);
        const files = Object.entries(c.files).map(([name, bytes]) => ({name, bytes: Array.from(Buffer.from(bytes))}));
        const result = await page.evaluate(async (list) => {
          const picked = list.map((f) => new File([new Uint8Array(f.bytes)], f.name));
          const {RetraceConverter} = await import('./src/converter.js');
          const parts = await (await fetch(document.querySelector('link[rel=preload][as=fetch]').href)).json();
          const r = await RetraceConverter.convert(picked, {up: 'y'}, parts);
          return {ok: r.ok, bytes: r.bytes ? Array.from(r.bytes) : null, messages: r.messages};
        }, files);
        assert.ok(result.ok, `the page refused it: ${result.messages.join('\n')}`);
        if (c.row === 'GIF' || c.row === 'JPEG') {
          // The browser decodes these itself: a GIF to its colours (not its palette's order),
          // a JPEG by its own decoder. The picture is the same, within a JPEG's rounding.
          const [mine, theirs] = [pcxColours(Buffer.from(result.bytes)), pcxColours(expected)];
          const worst = Math.max(...mine.map((p, i) => Math.max(...p.map((v, k) => Math.abs(v - theirs[i][k])))));
          assert.ok(worst <= (c.row === 'GIF' ? 0 : 24), `the page's picture is ${worst} away from the installed tool's`);
          return;
        }
        assert.deepEqual(Buffer.from(result.bytes), expected, 'the page and the installed tool made different files');
        // The same warnings, in the page's words as on the machine.
        for (const line of native.stderr.split('\n').filter((l) => l.includes('warning'))) {
          assert.ok(result.messages.some((m) => m.includes(line.replace(/^retrace-data [a-z0-9]+: /, ''))),
                    `the page does not say: ${line}\n${result.messages.join('\n')}`);
        }
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });
  }
});

describe('the page checks the show\'s own formats as the installed tool does', () => {
  // A file of each: made by the installed tool, and an object of no balls (a fault).
  const made = (command, input, bytes, output) => {
    const dir = fs.mkdtempSync(path.join(scratch, 'check-'));
    fs.writeFileSync(path.join(dir, input), bytes);
    const r = spawnSync(nativeTool, [command, input, output], {cwd: dir, encoding: 'utf8'});
    assert.equal(r.status, 0, r.stderr);
    return fs.readFileSync(path.join(dir, output));
  };
  const cases = [
    {what: 'an object', file: '3dflag.tsl', bytes: () => made('model2tsl', 'faces.ply', ownData('faces.ply'), 'out.tsl')},
    {what: 'a picture', file: 'presents.pcx', bytes: () => made('image2pcx', 'picture.png', ownData('picture.png'), 'out.pcx')},
    {what: 'an object of no balls', file: 'man.dot', bytes: () => Buffer.from([0, 0])},
  ];
  for (const c of cases) {
    test(c.what, {timeout: 60_000}, async () => {
      const bytes = c.bytes();
      const dir = fs.mkdtempSync(path.join(scratch, 'check-'));
      fs.writeFileSync(path.join(dir, c.file), bytes);
      const native = spawnSync(nativeTool, ['check', c.file], {cwd: dir, encoding: 'utf8'});
      const page = await browser.newPage();
      try {
        await page.goto(`${base}/`);
        const result = await page.evaluate(async ([file, list]) => {
          const {RetraceConverter} = await import('./src/converter.js');
          const r = await RetraceConverter.check(file, new Uint8Array(list));
          return {ok: r.ok, messages: r.messages};
        }, [c.file, Array.from(bytes)]);
        assert.equal(result.ok, native.status === 0);
        assert.deepEqual(result.messages, native.stdout.split('\n').filter(Boolean));
      } finally {
        await page.close();
      }
    });
  }
});
