// Pacing of the web player in Chromium: plays a part for 20 s on the real clock and records,
// at every display refresh, which frame of the show the canvas holds. Prints the refresh rate,
// the frames shown twice and the frames skipped, and how many of each the show's 59.94 Hz
// against that refresh rate requires (a repeat every 1 / (R - 59.94) s when R > 59.94).
//
// RETRACE_WEB_SITE: the assembled page (default build-web/site); RETRACE_PACING_SECONDS: the
// span measured (default 20); RETRACE_PACING_PARTS: the parts, each measured on its own
// (default facets and nebula; nebula lasts 19 s, so it is measured until it ends).
import {launchBrowser, serveSite} from '../web-site.mjs';
const seconds = Number(process.env.RETRACE_PACING_SECONDS ?? 20);
const partNames = (process.env.RETRACE_PACING_PARTS ?? 'facets,nebula').split(',').filter(Boolean);
const kShowHz = 25175000 / 420000;

const server = await serveSite();
const browser = await launchBrowser();
async function measure(part) {
  const page = await browser.newPage({viewport: {width: 1000, height: 800}});
  page.on('crash', () => console.error('the page crashed'));
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.goto(`http://127.0.0.1:${server.address().port}/?program=${part}`);
  await page.waitForFunction(() => window.retrace.state === 'playing', null, {timeout: 30_000});
  await page.waitForTimeout(1000);  // past the start
  // The page reports each refresh while it plays: its timestamp and the frame it shows.
  const samples = await page.evaluate((ms) => new Promise((resolve) => {
    const out = [];
    window.retrace.addEventListener('refresh', function listen({detail}) {
      out.push([detail.ts, detail.retrace]);
      if (detail.ts - out[0][0] >= ms) {
        window.retrace.removeEventListener('refresh', listen);
        resolve(out);
      }
    });
    window.retrace.addEventListener('partend', () => resolve(out));
  }), seconds * 1000);
  await page.close();

  let repeats = 0;
  let skips = 0;
  let longGaps = 0;
  const periods = [];
  for (let i = 1; i < samples.length; ++i) {
    const moved = samples[i][1] - samples[i - 1][1];
    if (moved === 0) ++repeats;
    else if (moved > 1) skips += moved - 1;
    const period = samples[i][0] - samples[i - 1][0];
    periods.push(period);
    if (period > 25) ++longGaps;
  }
  const span = (samples[samples.length - 1][0] - samples[0][0]) / 1000;
  const refreshes = samples.length - 1;
  const rate = refreshes / span;
  // Over a window the drift gives the whole number of slips below or above its length.
  const required = rate > kShowHz ? Math.ceil(span * (rate - kShowHz)) : 0;
  const requiredSkips = rate < kShowHz ? Math.ceil(span * (kShowHz - rate)) : 0;
  periods.sort((a, b) => a - b);
  console.log(`part ${part}, ${span.toFixed(2)} s, ${refreshes} refreshes at ${rate.toFixed(3)} Hz ` +
              `(period median ${periods[periods.length >> 1].toFixed(3)} ms, ${longGaps} refreshes over 25 ms)`);
  console.log(`frames shown: ${samples[samples.length - 1][1] - samples[0][1]} (show ${kShowHz.toFixed(3)} Hz)`);
  console.log(`repeats ${repeats} (up to ${required} required), skips ${skips} (up to ${requiredSkips} required)`);
  console.log(`beyond what the rates require: ${Math.max(0, repeats - required)} extra repeats, ` +
              `${Math.max(0, skips - requiredSkips)} extra skips`);
}

// The time from a seek to its frame on the canvas: a fresh instance replayed unseen to a
// moment near the end of each part (the worst case of a seek), paused.
async function seekTimes() {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.retrace.parts.length > 0);
  const seek = (seconds) => page.evaluate((s) => new Promise((resolve) => {
    const started = performance.now();
    window.retrace.addEventListener('seeked', () => resolve(performance.now() - started), {once: true});
    window.retrace.seek(s);
  }), seconds);
  const times = [];
  for (const part of await page.evaluate(() => window.retrace.parts)) {
    const end = part.start + (part.length ?? 40) - 0.1;
    await seek(end);  // the first also loads and compiles the part
    await seek(part.start + 1);
    times.push(`${part.name} ${(await seek(end)).toFixed(0)} ms`);
  }
  console.log(`seek to 0.1 s before the end of each part, paused: ${times.join(', ')}`);
  await page.close();
}

try {
  for (const part of partNames) await measure(part);
  await seekTimes();
} finally {
  await browser.close();
  server.close();
}
