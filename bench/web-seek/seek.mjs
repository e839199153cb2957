// Seek times of the web player in Chromium: for each part, seeks to 10 %, 50 % and 95 % of its
// length, each from another part (so that no instance of the part is running), timed from the
// seek to its first painted frame. Prints the median and the slowest of a few tries of each.
// First, once the page has loaded, it waits until the page has made what it keeps for seeks
// (window.retrace.snapshots stops growing), as a viewer's page would have a few seconds in.
//
// RETRACE_WEB_SITE: the assembled page (default build-web/site); RETRACE_SEEK_TRIES: tries of
// each seek (default 3); CHROMIUM: the browser (default /usr/bin/chromium).
import {launchBrowser, serveSite} from '../web-site.mjs';
const tries = Number(process.env.RETRACE_SEEK_TRIES ?? 3);
const fractions = [0.1, 0.5, 0.95];

const server = await serveSite();
const browser = await launchBrowser();
try {
  const page = await browser.newPage({viewport: {width: 1000, height: 800}});
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.retrace.parts.length > 0, null, {timeout: 30_000});
  // What the page keeps for seeks, once it stops growing (a page without any goes on at once).
  const kept = () => page.evaluate(() => JSON.stringify(window.retrace.snapshots ?? null));
  let last = await kept();
  const waitStart = Date.now();
  for (let still = 0; still < 4 && Date.now() - waitStart < 60_000;) {
    await page.waitForTimeout(500);
    const now = await kept();
    still = now === last ? still + 1 : 0;
    last = now;
  }
  console.log(`kept for seeks after ${((Date.now() - waitStart) / 1000).toFixed(1)} s: ${last}`);
  const parts = await page.evaluate(() => window.retrace.parts.map(({name, length, start}) => ({name, length: length ?? 40, start})));
  const seek = (seconds) => page.evaluate((s) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no frame after a seek to ${s} s`)), 30_000);
    const start = performance.now();
    window.retrace.addEventListener('seeked', () => {
      clearTimeout(timer);
      resolve(performance.now() - start);
    }, {once: true});
    window.retrace.seek(s);
  }), seconds);
  console.log('part       at      seconds  median ms  slowest ms');
  for (const [i, part] of parts.entries()) {
    const elsewhere = parts[(i + 1) % parts.length];
    for (const fraction of fractions) {
      const times = [];
      for (let t = 0; t < tries; ++t) {
        await seek(elsewhere.start + 0.5);
        times.push(await seek(part.start + part.length * fraction));
      }
      times.sort((a, b) => a - b);
      console.log(`${part.name.padEnd(10)} ${String(fraction * 100).padStart(3)} %  ${(part.length * fraction).toFixed(1).padStart(7)}` +
                  `  ${times[Math.floor(times.length / 2)].toFixed(0).padStart(9)}  ${times.at(-1).toFixed(0).padStart(10)}`);
    }
  }
} finally {
  await browser.close();
  server.close();
}
