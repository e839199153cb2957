// Assembles the page for a static host (scripts/build-web.sh runs it):
//   node scripts/assemble-site.mjs SHOW_DIR STILL_PNG SITE_DIR
// SHOW_DIR holds the programs compiled to wasm ({name}.js, .wasm, .data) and retrace-data's.
//
// - The parts list (programs.json) is parts.json with each part's length in seconds (from its
//   last retrace; null for a part that runs until a key).
// - The page's modules are bundled into one minified main.js; the other scripts and the style
//   are minified (esbuild, from web/package.json); the style, a few KB, goes into the page, so
//   that nothing holds back its first paint.
// - Every file but the page and the service worker is named after its content
//   (NAME.HASH.EXT), so that a host may cache it for a year; the page carries the table of
//   names (web/site-files.js reads it) and the service worker caches those names.
// - The app's manifest names its icons (made from the favicon, scripts/web-icons.mjs) by their
//   new names, and is named after its content too.
// - Each file gets a .br and a .gz beside it (Debian's brotli and gzip), for a host that serves
//   precompressed files.
import {spawn} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {iconPngs} from './web-icons.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const web = path.join(root, 'web');
// Loaded when first used: the parts list and the names need no build tool (the unit tests).
const esbuild = () => createRequire(path.join(web, 'package.json'))('esbuild');

const kTicksPerRetrace = 420000;
const kTicksPerMs = 25175;
const kIconSizes = [192, 512];

// The page's parts list: parts.json, and each part's length.
export function partsList(parts) {
  const list = structuredClone(parts);
  for (const entry of Object.values(list.programs)) {
    const ticks = (entry.last_retrace + 1) * kTicksPerRetrace;
    entry.length = entry.waits_for_key ? null : Math.round(ticks / kTicksPerMs) / 1000;
  }
  return list;
}

export function hashedName(name, bytes) {
  const hash = crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12);
  const dot = name.indexOf('.');
  return `${name.slice(0, dot)}.${hash}${name.slice(dot)}`;
}

// The page's own files, minified: name -> bytes.
async function pageFiles() {
  const files = new Map();
  const built = async (name, options) => {
    const result = await esbuild().build({entryPoints: [path.join(web, name)], write: false, minify: true,
                                        target: 'es2022', legalComments: 'none', ...options});
    files.set(name, Buffer.from(result.outputFiles[0].contents));
  };
  // The page's modules and the snapshot maker's (a module worker), each one file.
  for (const name of ['main.js', 'snapshot-worker.js']) await built(name, {bundle: true, format: 'esm'});
  // The converter's worker and what it loads are classic scripts.
  for (const name of ['converter-worker.js', 'pam.js']) await built(name, {});
  files.set('favicon.svg', fs.readFileSync(path.join(web, 'favicon.svg')));
  // The converter's format table, which the page reads too.
  files.set('formats.json', fs.readFileSync(path.join(root, 'tools/retrace-data/formats.json')));
  // The players' one key table, which the window's player is built from too.
  files.set('keys.json', fs.readFileSync(path.join(root, 'keys.json')));
  // The app's icons, made from the favicon, at the sizes the manifest names.
  for (const [name, bytes] of iconPngs(files.get('favicon.svg').toString('utf8'), kIconSizes)) files.set(name, bytes);
  return files;
}

function programFiles(parts, showDir) {
  const files = new Map();
  const names = [...parts.show.flatMap((name) => [`${name}.js`, `${name}.wasm`, `${name}.data`]),
                 'retrace-data.js', 'retrace-data.wasm', 'time-notation.wasm'];
  for (const name of names) {
    const file = path.join(showDir, name);
    if (fs.existsSync(file)) files.set(name, fs.readFileSync(file));
    else if (!name.endsWith('.data')) throw new Error(`${file} was not built`);
  }
  return files;
}

// The app's manifest (web/manifest.webmanifest) with its icons by their names in the site.
export function appManifest(text, names) {
  const manifest = JSON.parse(text);
  for (const icon of manifest.icons ?? []) {
    if (!names[icon.src]) throw new Error(`manifest.webmanifest: no file ${icon.src}`);
    icon.src = names[icon.src];
  }
  return Buffer.from(`${JSON.stringify(manifest)}\n`);
}

// The page with its style, the names of its script, icon and manifest, the table of every file's name,
// and the parts list fetched early.
async function page(names) {
  let html = fs.readFileSync(path.join(web, 'index.html'), 'utf8');
  const style = await esbuild().build({entryPoints: [path.join(web, 'retrace.css')], write: false, minify: true,
                                     loader: {'.css': 'css'}, legalComments: 'none'});
  const link = '<link rel="stylesheet" href="retrace.css">';
  if (!html.includes(link)) throw new Error(`index.html has no ${link}`);
  html = html.replace(link, `<style>${style.outputFiles[0].text.trim()}</style>`);
  for (const [attribute, name] of [['href', 'favicon.svg'], ['href', 'manifest.webmanifest'], ['src', 'main.js']]) {
    const reference = `${attribute}="${name}"`;
    if (!html.includes(reference)) throw new Error(`index.html has no ${reference}`);
    html = html.replace(reference, `${attribute}="${names[name]}"`);
  }
  const table = JSON.stringify(names).replace(/</g, '\\u003c');
  return html.replace('</head>', `  <link rel="preload" href="${names['programs.json']}" as="fetch" crossorigin>\n` +
                                 `  <script type="application/json" id="site-files">${table}</script>\n</head>`);
}

function serviceWorker(names, pageHtml) {
  const files = ['./', ...Object.values(names).sort()];
  const version = crypto.createHash('sha256').update(pageHtml).digest('hex').slice(0, 16);
  return fs.readFileSync(path.join(web, 'sw.js'), 'utf8')
    .replace("'@VERSION@'", JSON.stringify(version)).replace('@FILES@', JSON.stringify(files));
}

function run(command, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, {stdio: 'inherit'});
    child.on('error', (error) => reject(new Error(`${command}: ${error.message} (install Debian's ${command})`)));
    child.on('exit', (status) => (status === 0 ? resolve() : reject(new Error(`${command} ${args.join(' ')}: status ${status}`))));
  });
}

// brotli and gzip beside every file, a few at a time.
async function precompress(site) {
  const jobs = [];
  for (const name of fs.readdirSync(site)) {
    const file = path.join(site, name);
    jobs.push(() => run('brotli', ['-q', '11', '-f', '-k', file]), () => run('gzip', ['-9', '-n', '-f', '-k', file]));
  }
  const workers = Array.from({length: Math.min(6, os.availableParallelism())}, async () => {
    while (jobs.length) await jobs.shift()();
  });
  await Promise.all(workers);
}

export async function assemble(showDir, stillPng, site) {
  const parts = JSON.parse(fs.readFileSync(path.join(root, 'parts.json'), 'utf8'));
  const files = new Map([...await pageFiles(), ...programFiles(parts, showDir)]);
  files.set('still.png', fs.readFileSync(stillPng));
  files.set('programs.json', Buffer.from(`${JSON.stringify(partsList(parts), null, 1)}\n`));
  const names = {};
  for (const [name, bytes] of files) names[name] = hashedName(name, bytes);
  // The manifest last: it names the icons by their names.
  const manifest = appManifest(fs.readFileSync(path.join(web, 'manifest.webmanifest'), 'utf8'), names);
  files.set('manifest.webmanifest', manifest);
  names['manifest.webmanifest'] = hashedName('manifest.webmanifest', manifest);
  fs.rmSync(site, {recursive: true, force: true});
  fs.mkdirSync(site, {recursive: true});
  for (const [name, bytes] of files) fs.writeFileSync(path.join(site, names[name]), bytes);
  const html = await page(names);
  fs.writeFileSync(path.join(site, 'index.html'), html);
  fs.writeFileSync(path.join(site, 'sw.js'), serviceWorker(names, html));
  await precompress(site);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [showDir, stillPng, site] = process.argv.slice(2);
  if (!site) {
    console.error('usage: node scripts/assemble-site.mjs SHOW_DIR STILL_PNG SITE_DIR');
    process.exit(2);
  }
  assemble(showDir, stillPng, site).catch((error) => {
    console.error(`assemble-site: ${error.message}`);
    process.exit(1);
  });
}
