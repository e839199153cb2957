// Runs Lighthouse (its performance, accessibility, best practices and SEO) on the page, in
// its mobile and its desktop mode, and prints the scores; see run.sh. Chromium gets the flags
// playwright-core gives it in the tests (headless, no sandbox) and theirs.
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {launch} from 'chrome-launcher';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import {chromiumPath, kChromiumFlags, serveSite, uptime} from '../web-site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const reports = path.resolve(process.env.RETRACE_REPORTS ?? path.join(here, '../../build-web/lighthouse'));
const label = process.env.RETRACE_REPORT_LABEL ?? 'page';
fs.mkdirSync(reports, {recursive: true});

const server = await serveSite();
const url = `http://127.0.0.1:${server.address().port}/`;
try {
  for (const [mode, config] of [['mobile', undefined], ['desktop', desktopConfig]]) {
    const chrome = await launch({chromePath: chromiumPath, chromeFlags: ['--headless=new', '--no-sandbox', ...kChromiumFlags]});
    try {
      const before = uptime();
      const result = await lighthouse(url, {port: chrome.port, output: ['json', 'html'], logLevel: 'error'}, config);
      const [json, html] = result.report;
      fs.writeFileSync(path.join(reports, `${label}-${mode}.json`), json);
      fs.writeFileSync(path.join(reports, `${label}-${mode}.html`), html);
      const {categories, audits} = result.lhr;
      const scores = Object.values(categories).map((c) => `${c.title} ${Math.round(c.score * 100)}`).join(', ');
      const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift',
                       'speed-index', 'interactive'].map((id) => `${id} ${audits[id]?.displayValue ?? '-'}`).join(', ');
      console.log(`${mode}: ${scores}\n  ${metrics}\n  load ${before} .. ${uptime()}`);
      const failed = Object.values(categories).flatMap((c) => c.auditRefs).map((ref) => audits[ref.id])
        .filter((a) => a && a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' && a.scoreDisplayMode !== 'manual');
      for (const audit of failed) console.log(`  below full marks: ${audit.id} (${audit.score}) ${audit.displayValue ?? ''}`);
    } finally {
      await chrome.kill();
    }
  }
  console.log(`reports in ${reports}`);
} finally {
  server.close();
}
