// Your own data in the page: a dropped model, picture or point list is converted by
// retrace-data itself, compiled to WebAssembly (retrace-data.js), into the file one of the
// programs reads, here in the page: nothing is sent anywhere.
//
// Which files the page reads, and as what, is the tool's own format table (formats.json,
// the rows marked for the page): models (OBJ with its .mtl, glTF with its .bin, GLB, PLY),
// pictures (PNG, JPEG, WebP, GIF, BMP, decoded by the browser) and point lists and molecules
// (x y z text, PLY clouds, PDB); each kind goes to the part that the parts list names for it
// (own_data), in place of the file it names. Each conversion runs in a fresh instance of the
// tool, in a worker (converter-worker.js), with the dropped files in its file system and the
// tool's own messages kept for the page.
import './pam.js';  // self.RetracePam, which the worker loads too
import {siteFile} from './site-files.js';

// The format table, fetched once: {kinds: extension -> [kind...], companions: extensions
// a model brings along, rows: the page's rows}.
let formats = null;
function loadFormats() {
  if (!formats) {
    formats = (async () => {
      const response = await fetch(siteFile('formats.json'));
      if (!response.ok) throw new Error(`cannot load formats.json (${response.status} ${response.statusText})`);
      const rows = (await response.json()).formats.filter((row) => row.page);
      const kinds = new Map();
      const companions = new Set();
      for (const row of rows) {
        for (const ext of row.extensions) kinds.set(ext, [...(kinds.get(ext) ?? []), row.kind]);
        for (const ext of row.companions ?? []) companions.add(ext);
      }
      return {rows, kinds, companions};
    })();
    formats.catch(() => { formats = null; });
  }
  return formats;
}

const extensionOf = (name) => (/\.([^./\\]+)$/.exec(String(name))?.[1] ?? '').toLowerCase();

// The names of the page's formats of one kind, as the tool lists them: "OBJ, glTF, GLB and PLY".
function namesOf(table, kind) {
  const names = [...new Set(table.rows.filter((row) => row.kind === kind).map((row) => row.name))];
  return names.length > 1 ? `${names.slice(0, -1).join(', ')} and ${names.at(-1)}` : names.join('');
}

// The part each kind plays in, and the file of the part it takes the place of, from the
// parts list (programs.json): {kind: {program, file}}.
function kindsOf(parts) {
  const kinds = {};
  for (const [program, entry] of Object.entries(parts?.programs ?? {})) {
    for (const [kind, file] of Object.entries(entry.own_data ?? {})) kinds[kind] ??= {program, file};
  }
  return kinds;
}

// What a dropped file is, by the table: a model, a picture or points (a PLY file is a
// model when it has faces, else a cloud of points); null for a file the page does not
// bring into the show.
async function kindOf(table, file, played) {
  const kinds = (table.kinds.get(extensionOf(file.name)) ?? []).filter((kind) => kind in played);
  if (kinds.length < 2) return kinds[0] ?? null;
  const header = new TextDecoder().decode(await file.slice(0, 4096).arrayBuffer());
  const faces = /^element[ \t]+(face|tristrips)[ \t]+([0-9]+)/m.exec(header);
  return faces && Number(faces[2]) > 0 ? 'model' : 'points';
}

// A dropped file's name as a plain name in the tool's folder: no folders, nothing hidden
// behind "." or "..", so a name can only ever mean that file.
function plainName(name) {
  const base = String(name).split(/[\\/]/).pop().replace(/[\u0000-\u001f]/g, '_');
  return base === '' || base === '.' || base === '..' ? 'file' : base;
}

// The tool's code, compiled once; each conversion runs it in a worker of its own.
let compiled = null;
function loadTool() {
  if (!compiled) {
    compiled = (async () => {
      const response = await fetch(siteFile('retrace-data.wasm'));
      if (!response.ok) throw new Error(`cannot load retrace-data.wasm (${response.status} ${response.statusText})`);
      return WebAssembly.compile(await response.arrayBuffer());
    })();
    compiled.catch(() => { compiled = null; });
  }
  return compiled;
}

// A message as printable text: control characters, halves of characters and bytes that
// were never text (a binary file's, quoted by the tool) show as '?'.
function printable(line) {
  return String(line).replace(/[\p{Cc}\p{Cs}\p{Co}\p{Cn}\uFFFD]/gu, (c) => (c === '\t' ? c : '?'));
}

// Runs the tool once: `files` ({name, bytes}) are written to its folder, `args` name them;
// `picture` ({name, blob}), if given, is decoded in the worker and written as a PAM under
// its name. Gives its exit status, its output and error lines, and the bytes of `output`
// if made (undecodable: the picture could not be decoded).
async function runTool(args, files, output, picture = null) {
  const wasm = await loadTool();
  const worker = new Worker(siteFile('converter-worker.js'));
  try {
    return await new Promise((resolve, reject) => {
      worker.onmessage = ({data}) => resolve(data);
      worker.onerror = (event) => {
        event.preventDefault();
        reject(new Error(event.message || 'cannot start the converter (converter-worker.js, retrace-data.js)'));
      };
      worker.postMessage({scripts: [siteFile('pam.js'), siteFile('retrace-data.js')], wasm, args, files, output, picture});
    });
  } finally {
    worker.terminate();
  }
}

// The tool in the page decodes no compressed picture itself: the pictures a glTF or GLB
// holds (in a bufferView or a data: uri) are decoded here and handed over as PAM files
// beside it, named in the document in their place; nothing else of the model changes.
async function withDecodedImages(name, bytes, inputs, companions) {
  const glb = bytes.length >= 20 && new TextDecoder().decode(bytes.subarray(0, 4)) === 'glTF';
  let doc;
  let bin = null;
  try {
    if (glb) {
      const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
      const jsonLength = view.getUint32(12, true);
      doc = JSON.parse(new TextDecoder().decode(bytes.subarray(20, 20 + jsonLength)));
      const at = 20 + jsonLength;
      if (at + 8 <= bytes.length && view.getUint32(at + 4, true) === 0x004e4942) {
        bin = bytes.subarray(at + 8, at + 8 + view.getUint32(at, true));
      }
    } else {
      doc = JSON.parse(new TextDecoder().decode(bytes));
    }
  } catch {
    return bytes;  // the tool names what is wrong with it
  }
  if (!Array.isArray(doc.images)) return bytes;
  let changed = false;
  for (const [i, image] of doc.images.entries()) {
    let blob = null;
    const view = image && Number.isInteger(image.bufferView) ? doc.bufferViews?.[image.bufferView] : null;
    // The view's buffer: a GLB's binary chunk, or a .gltf's .bin dropped beside it.
    const buffer = !view ? null : glb && view.buffer === 0 ? bin : await bufferOf(doc.buffers?.[view.buffer], companions);
    if (view && buffer) {
      blob = new Blob([buffer.subarray(view.byteOffset ?? 0, (view.byteOffset ?? 0) + view.byteLength)]);
    } else if (image && typeof image.uri === 'string' && image.uri.startsWith('data:')) {
      blob = await (await fetch(image.uri)).blob();
    }
    const pam = blob && await self.RetracePam.decodePicture(blob);
    if (!pam) continue;
    const pamName = `${name}.image${i}.pam`;
    inputs.push({name: pamName, bytes: pam});
    doc.images[i] = {uri: pamName};
    changed = true;
  }
  if (!changed) return bytes;
  const json = new TextEncoder().encode(JSON.stringify(doc));
  if (!glb) return json;
  const padded = new Uint8Array(Math.ceil(json.length / 4) * 4).fill(0x20);
  padded.set(json);
  const rest = bytes.subarray(20 + new DataView(bytes.buffer, bytes.byteOffset).getUint32(12, true));
  const out = new Uint8Array(20 + padded.length + rest.length);
  const view = new DataView(out.buffer);
  out.set(bytes.subarray(0, 12));
  view.setUint32(8, out.length, true);
  view.setUint32(12, padded.length, true);
  view.setUint32(16, 0x4e4f534a, true);
  out.set(padded, 20);
  out.set(rest, 20 + padded.length);
  return out;
}

// The bytes of a .gltf's buffer that names a file dropped beside it (by its plain name, as
// the tool looks it up), or null.
async function bufferOf(buffer, companions) {
  if (typeof buffer?.uri !== 'string' || buffer.uri.startsWith('data:')) return null;
  let uri = buffer.uri;
  try {
    uri = decodeURIComponent(uri);
  } catch {
    // not percent-encoded
  }
  const file = companions.find((f) => plainName(f.name) === plainName(uri));
  return file ? new Uint8Array(await file.arrayBuffer()) : null;
}

// Converts the dropped files: the first model, picture or point list among them, with the
// others as its companions (an OBJ's material file, a glTF's buffers). `options`:
// {up: 'y'|'z' (models; y as the tool's default), fit: 'fit'|'fill'|'stretch' (pictures), pointsUp: 'x'|'y'|'z'}.
// Gives {ok, kind, program, file, source, bytes, messages}.
async function convert(fileList, options = {}, parts = null) {
  const files = Array.from(fileList);
  const table = await loadFormats();
  let main = null;
  let kind = null;
  for (const f of files) {
    kind = await kindOf(table, f, kindsOf(parts));
    if (kind) {
      main = f;
      break;
    }
  }
  if (!main) {
    const names = files.map((f) => f.name).join(', ');
    return {ok: false, messages: [`${names || 'Nothing'}: not a model (${namesOf(table, 'model')}), a picture ` +
                                  `(${namesOf(table, 'picture')}) or points (${namesOf(table, 'points')}) the page can ` +
                                  'bring into the show; the installed retrace-data reads more.']};
  }
  const target = kindsOf(parts)[kind];
  const source = plainName(main.name);
  const inputs = [];
  // A picture is decoded in the worker, away from the page's thread, however large it is.
  const picture = kind === 'picture' ? {name: source, blob: main} : null;
  if (kind !== 'picture') {
    const bytes = new Uint8Array(await main.arrayBuffer());
    const companions = files.filter((f) => f !== main && (table.companions.has(extensionOf(f.name)) ||
                                                           (table.kinds.get(extensionOf(f.name)) ?? []).includes('picture')));
    const gltf = ['gltf', 'glb'].includes(extensionOf(source));
    inputs.push({name: source, bytes: gltf ? await withDecodedImages(source, bytes, inputs, companions) : bytes});
    for (const f of companions) {
      // A texture beside the model, decoded by the browser as a dropped picture is.
      const texture = (table.kinds.get(extensionOf(f.name)) ?? []).includes('picture');
      const pam = texture ? await self.RetracePam.decodePicture(f) : null;
      inputs.push({name: plainName(f.name), bytes: pam ?? new Uint8Array(await f.arrayBuffer())});
    }
  }
  // The tool writes beside the dropped files, so that its messages name only them and it.
  const output = target.file;
  let args;
  if (kind === 'model') {
    // Y up is the tool's own default, given as it is given there: a flat model is then
    // turned to face the viewer, as the installed tool turns it.
    args = ['model2tsl', '--center', '--fit', '400', ...(options.up === 'z' ? ['--up', 'z'] : []), source, output];
  } else if (kind === 'picture') {
    args = ['image2pcx', ['fill', 'stretch'].includes(options.fit) ? `--${options.fit}` : '--fit', source, output];
  } else {
    args = ['xyz2dot', '--center', '--fit', '385', '--up', ['x', 'y'].includes(options.pointsUp) ? options.pointsUp : 'z',
            source, output];
  }
  const result = await runTool(args, inputs, output, picture);
  if (result.undecodable) return {ok: false, kind, source, messages: [`${source}: the browser cannot decode this picture.`]};
  return {
    ok: result.status === 0, kind, program: target.program, file: target.file, source, bytes: result.bytes,
    messages: [...result.out, ...result.err].map(printable), command: args.slice(0, -2).join(' '),
  };
}

// Checks a file of the show's own formats with the tool's check, as one that came from
// elsewhere (a link) must be: {ok, messages}.
async function check(file, bytes) {
  const result = await runTool(['check', file], [{name: file, bytes}], null);
  return {ok: result.status === 0, messages: [...result.out, ...result.err].map(printable)};
}

// The file each part takes in place of its own: {program: file}.
function targetsOf(parts) {
  return Object.fromEntries(Object.values(kindsOf(parts)).map(({program, file}) => [program, file]));
}

export const RetraceConverter = {convert, check, printable, targetsOf};
