// On the virtual clock the page's frame logs equal the native runs', line for line.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {assertSameLog, browser, kKeysFor, kVirtualRunTimeoutMs, manifest, nativeRun, openPage, virtualQuery, waitForEnd, useBrowser} from './helpers.mjs';

useBrowser();

describe('on the virtual clock the browser shows the native frames', () => {
  for (const program of manifest.show) {
    test(program, {timeout: kVirtualRunTimeoutMs}, async () => {
      const keys = kKeysFor[program];
      const {page, problems} = await openPage(virtualQuery(program, keys));
      try {
        const result = await waitForEnd(page, kVirtualRunTimeoutMs);
        assert.equal(result.state, 'done', `${program}: ${result.error}`);
        const native = nativeRun(program, keys);
        assert.equal(result.exitStatus, native.status, `${program}: exit status`);
        assertSameLog(result.frameLog, native.frameLog, program);
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });
  }

  test('the whole show plays the five in order on one page', {timeout: kVirtualRunTimeoutMs}, async () => {
    const keys = '5000';
    const {page, problems} = await openPage(virtualQuery('show', keys));
    try {
      const result = await waitForEnd(page, kVirtualRunTimeoutMs);
      assert.equal(result.state, 'done', result.error);
      assert.deepEqual(Object.keys(result.exitStatuses), manifest.show);
      for (const program of manifest.show) {
        const native = nativeRun(program, keys);
        assert.equal(result.exitStatuses[program], native.status, `${program}: exit status`);
        assertSameLog(result.frameLogs[program], native.frameLog, program);
      }
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });
});
