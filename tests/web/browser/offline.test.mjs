// The offline copy of the site.
import {after, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {browser, dropFiles, encodePng, nextConversion, serve, server, site, siteFile, useBrowser} from './helpers.mjs';

useBrowser();

describe('offline', () => {
  test('after one visit the page loads and plays without the server', {timeout: 90_000}, async () => {
    const ownServer = await serve(site);
    const ownBase = `http://127.0.0.1:${ownServer.address().port}`;
    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      await page.goto(`${ownBase}/`);
      // Active only once every file of the site is in its cache.
      await page.evaluate(() => navigator.serviceWorker.ready);
      const closed = new Promise((resolve) => ownServer.close(resolve));
      ownServer.closeAllConnections();
      await closed;
      const offline = await context.newPage();
      const problems = [];
      offline.on('pageerror', (error) => problems.push(error.message));
      await offline.goto(`${ownBase}/#facets@5`);
      await offline.waitForFunction(() => window.retrace.state === 'playing', null, {timeout: 60_000});
      assert.equal(await offline.evaluate(() => window.retrace.part), 'facets');
      const icon = await offline.evaluate(async (name) => (await fetch(name)).status, siteFile('favicon.svg'));
      assert.equal(icon, 200);
      // The converter is kept too: a picture dropped offline plays.
      const picture = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'retrace-offline-')), 'dots.png');
      fs.writeFileSync(picture, encodePng(320, 200, (x, y) => ((x ^ y) & 8 ? [255, 255, 0] : [0, 0, 96])));
      const converted = nextConversion(offline);
      await dropFiles(offline, [picture]);
      const detail = await converted;
      fs.rmSync(path.dirname(picture), {recursive: true, force: true});
      assert.ok(detail.ok, detail.messages.join('\n'));
      await offline.waitForFunction(() => window.retrace.part === 'curtain' && window.retrace.state === 'playing', null,
                                    {timeout: 30_000});
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
      ownServer.close();
    }
  });
});
