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

const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
               '.json': 'application/json', '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.png': 'image/png'};

// Serves the page's files (nothing outside its folder) on 127.0.0.1 as a static host would:
// the .br or .gz beside a file when the browser takes it, and every file named after its
// content (all but index.html and sw.js) cached for a year. Resolves to the server.
export async function serveSite() {
  const server = http.createServer((request, response) => {
    const relative = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(site, relative);
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const accepted = String(request.headers['accept-encoding'] ?? '');
    const encoding = [['br', '.br'], ['gzip', '.gz']].find(([name, ext]) => accepted.includes(name) && fs.existsSync(file + ext));
    const stable = ['index.html', 'sw.js'].includes(relative);
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] ?? 'application/octet-stream',
      'Cache-Control': stable ? 'no-cache' : 'public, max-age=31536000, immutable',
      ...(encoding ? {'Content-Encoding': encoding[0]} : {}),
      Vary: 'Accept-Encoding',
    });
    fs.createReadStream(encoding ? file + encoding[1] : file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}

// The flags the page's tests give Chromium.
export const kChromiumFlags = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                               '--disable-component-update', '--disable-sync'];
export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

export function launchBrowser() {
  return chromium.launch({executablePath: chromiumPath, args: kChromiumFlags});
}

// Slows the page's CPU down `rate` times (CDP), as a slow phone's would be.
export async function slowDown(page, rate) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate});
  return cdp;
}

// Collects the page's long tasks (over 50 ms) from its first moment: window.longTasks.
export function watchLongTasks(page) {
  return page.addInitScript(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longTasks.push({at: entry.startTime, ms: entry.duration});
    }).observe({type: 'longtask', buffered: true});
  });
}

export const uptime = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
