// The page's memory over a long play: the show plays from its start for 5 minutes (a
// tenth of that with RETRACE_MEMORY_SECONDS=30) with 30 seeks spread over them, to moments
// drawn at random (the same each run). Every 30 s it prints the page's JavaScript heap
// (CDP Performance.getMetrics) and the proportional set size of the browser's renderers
// below this process (their share of the memory, /proc/PID/smaps_rollup), and the snapshots
// the page keeps; at the end, the renderers' memory once the page's thread has collected its
// garbage.
//
// RETRACE_WEB_SITE: the assembled page (default build-web/site); RETRACE_MEMORY_SECONDS
// (default 300); RETRACE_CPU_SLOWDOWN (default 1); CHROMIUM: the browser.
import fs from 'node:fs';
import {launchBrowser, serveSite, slowDown, uptime} from '../web-site.mjs';

const seconds = Number(process.env.RETRACE_MEMORY_SECONDS ?? 300);
const slowdown = Number(process.env.RETRACE_CPU_SLOWDOWN ?? 1);
const kSeeks = 30;
const kReportEveryS = 30;

// Every process below `pid`, with its command line.
function descendants(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const parent = Number(fs.readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  const visit = (p) => {
    for (const child of children.get(p) ?? []) {
      found.push(child);
      visit(child);
    }
  };
  visit(pid);
  return found;
}

function rendererPssMb(browserPid) {
  let kb = 0;
  for (const pid of descendants(browserPid)) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      kb += Number(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+)/m)[1]);
    } catch {
      // gone meanwhile
    }
  }
  return kb / 1024;
}

function randomMoments(count, length, seed = 30) {
  let state = seed;
  return Array.from({length: count}, () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return (state / 2147483648) * length;
  });
}

const server = await serveSite();
const browser = await launchBrowser();
try {
  const browserPid = process.pid;  // the browser is a child of this process
  const page = await browser.newPage({viewport: {width: 1000, height: 800}});
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  const cdp = await slowDown(page, slowdown);
  await cdp.send('Performance.enable');
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.retrace.parts.length > 0, null, {timeout: 60_000});
  const length = await page.evaluate(() => window.retrace.duration);
  await page.evaluate(() => window.retrace.play());
  const report = async (at) => {
    const {metrics} = await cdp.send('Performance.getMetrics');
    const heap = metrics.find((m) => m.name === 'JSHeapUsedSize').value / 2 ** 20;
    const kept = await page.evaluate(() => Object.values(window.retrace.snapshots).reduce((a, b) => a + b, 0));
    console.log(`${String(at).padStart(5)} s  heap ${heap.toFixed(0).padStart(5)} MB  renderers' PSS ` +
                `${rendererPssMb(browserPid).toFixed(0).padStart(5)} MB  snapshots ${String(kept).padStart(4)}  load ${uptime()}`);
  };
  console.log(`load ${uptime()}; ${seconds} s of play with ${kSeeks} seeks; CPU slowed down ${slowdown}x`);
  await report(0);
  const seeks = randomMoments(kSeeks, length).map((at, i) => ({at, when: ((i + 0.5) * seconds) / kSeeks}));
  const start = Date.now();
  for (let s = 1; s <= seconds; ++s) {
    await page.waitForTimeout(Math.max(0, start + s * 1000 - Date.now()));
    for (const seek of seeks.filter((x) => x.when > s - 1 && x.when <= s)) {
      await page.evaluate((at) => {
        window.retrace.seek(at);
        window.retrace.play();
      }, seek.at);
    }
    if (s % kReportEveryS === 0 || s === seconds) await report(s);
  }
  // What of it is garbage the page's thread has not collected yet (its workers' is not counted).
  await cdp.send('HeapProfiler.collectGarbage');
  await page.waitForTimeout(1000);
  console.log(`after a garbage collection of the page's thread: renderers' PSS ${rendererPssMb(browserPid).toFixed(0)} MB`);
} finally {
  await browser.close();
  server.close();
}
