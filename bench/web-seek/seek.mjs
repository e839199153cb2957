// Seek times of the web player in Chromium, on a slow phone's CPU (CDP CPU throttling, 4x by
// default): the page is opened and left alone for 5 s, then seeks once to 95 % of the longest
// part (the snapshot maker has had only those 5 s), then 20 times at once: to 10 %, 50 % and
// 95 % of each part and to 5 moments drawn at random (the same ones each run). Each is timed
// from the seek to its first painted frame. It prints every seek, the slowest, how many took
// over 100 ms, and the page's long tasks (over 50 ms) from its opening to the last seek.
//
// RETRACE_WEB_SITE: the assembled page (default build-web/site); RETRACE_CPU_SLOWDOWN (default
// 4); RETRACE_FIRST_SEEK_AFTER_S (default 5); CHROMIUM: the browser (default /usr/bin/chromium).
import {launchBrowser, serveSite, slowDown, uptime, watchLongTasks} from '../web-site.mjs';

const slowdown = Number(process.env.RETRACE_CPU_SLOWDOWN ?? 4);
const firstAfterMs = 1000 * Number(process.env.RETRACE_FIRST_SEEK_AFTER_S ?? 5);
const kLimitMs = 100;

// Moments drawn from a fixed seed, so that runs compare.
function randomMoments(count, length, seed = 36) {
  let state = seed;
  const next = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
  return Array.from({length: count}, () => next() * length);
}

const server = await serveSite();
const browser = await launchBrowser();
try {
  console.log(`load ${uptime()}; CPU slowed down ${slowdown}x`);
  const page = await browser.newPage({viewport: {width: 412, height: 823}, isMobile: true, hasTouch: true});
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await watchLongTasks(page);
  await slowDown(page, slowdown);
  const opened = Date.now();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.retrace.parts.length > 0, null, {timeout: 60_000});
  const parts = await page.evaluate(() => window.retrace.parts.map(({name, length, start}) => ({name, length: length ?? 40, start})));
  const seek = (seconds) => page.evaluate((s) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no frame after a seek to ${s} s`)), 60_000);
    const start = performance.now();
    window.retrace.addEventListener('seeked', () => {
      clearTimeout(timer);
      resolve(performance.now() - start);
    }, {once: true});
    window.retrace.seek(s);
  }), seconds);

  await page.waitForTimeout(Math.max(0, firstAfterMs - (Date.now() - opened)));
  const longest = parts.reduce((a, b) => (b.length > a.length ? b : a));
  const firstAt = longest.start + 0.95 * longest.length;
  const first = await seek(firstAt);
  console.log(`first seek, ${((Date.now() - opened) / 1000).toFixed(1)} s after opening, to 95 % of ${longest.name}: ` +
              `${first.toFixed(0)} ms (snapshots then: ${JSON.stringify(await page.evaluate(() => window.retrace.snapshots))})`);

  const moments = [];
  for (const part of parts) {
    for (const fraction of [0.1, 0.5, 0.95]) moments.push({what: `${part.name} ${fraction * 100} %`, at: part.start + part.length * fraction});
  }
  const total = parts.at(-1).start + parts.at(-1).length;
  for (const at of randomMoments(5, total)) moments.push({what: 'random', at});
  console.log('seek             to (s)     ms');
  const times = [];
  for (const {what, at} of moments) {
    const ms = await seek(at);
    times.push(ms);
    console.log(`${what.padEnd(15)} ${at.toFixed(2).padStart(7)} ${ms.toFixed(0).padStart(6)}${ms > kLimitMs ? '  over' : ''}`);
  }
  const long = await page.evaluate(() => window.longTasks);
  const slowest = Math.max(...times);
  console.log(`${times.length} seeks: slowest ${slowest.toFixed(0)} ms, median ${times.sort((a, b) => a - b)[times.length >> 1].toFixed(0)} ms, ` +
              `${times.filter((t) => t > kLimitMs).length} over ${kLimitMs} ms; first seek ${first.toFixed(0)} ms`);
  console.log(`long tasks from opening to the last seek: ${long.length}, the longest ${Math.max(0, ...long.map((t) => t.ms)).toFixed(0)} ms, ` +
              `${long.reduce((sum, t) => sum + t.ms - 50, 0).toFixed(0)} ms blocking; load ${uptime()}`);
} finally {
  await browser.close();
  server.close();
}
