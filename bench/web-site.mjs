// What the page's benchmarks share: the assembled page served on a loopback port, and
// Debian's Chromium driven by playwright-core (installed for the browser tests).
// RETRACE_WEB_SITE: the assembled page (default build-web/site); CHROMIUM: the browser
// (default /usr/bin/chromium).
import {createRequire} from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(repo, 'tests/web/package.json'));
const {chromium} = require('playwright-core');
const site = path.resolve(process.env.RETRACE_WEB_SITE ?? path.join(repo, 'build-web/site'));

const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
               '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.png': 'image/png'};

// Serves the page's files (nothing outside its folder) on 127.0.0.1; resolves to the server.
export async function serveSite() {
  const server = http.createServer((request, response) => {
    const relative = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(site, relative);
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] ?? 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}

export function launchBrowser() {
  return chromium.launch({executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
                          args: ['--disable-gpu', '--no-first-run']});
}
