// What the build makes of parts.json for the page, and the names it gives the site's files.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {appManifest, hashedName, partsList} from '../../../scripts/assemble-site.mjs';

const parts = JSON.parse(fs.readFileSync(new URL('../../../parts.json', import.meta.url), 'utf8'));

describe('the site', () => {
  test('each part\'s length comes from its last retrace; a part a key ends has none', () => {
    const list = partsList({show: ['a', 'b'], programs: {a: {last_retrace: 856, waits_for_key: false}, b: {last_retrace: 9, waits_for_key: true}}});
    assert.deepEqual([list.programs.a.length, list.programs.b.length], [14.298, null]);  // 857 retraces of 420,000 ticks
    const show = partsList(parts);
    for (const name of parts.show) assert.equal(show.programs[name].length === null, parts.programs[name].waits_for_key, name);
    assert.equal(parts.programs.facets.length, undefined, 'parts.json itself is left as it is');
  });

  test('a file is named after its content, before its extensions', () => {
    const name = hashedName('retrace-data.wasm', Buffer.from('one'));
    assert.match(name, /^retrace-data\.[0-9a-f]{12}\.wasm$/);
    assert.equal(hashedName('retrace-data.wasm', Buffer.from('one')), name);
    assert.notEqual(hashedName('retrace-data.wasm', Buffer.from('two')), name);
    assert.match(hashedName('frames.log.gz', Buffer.from('x')), /^frames\.[0-9a-f]{12}\.log\.gz$/);
  });

  test('the app\'s manifest names its icons by their names in the site', () => {
    const text = fs.readFileSync(new URL('../../../web/manifest.webmanifest', import.meta.url), 'utf8');
    const sources = JSON.parse(text).icons.map((icon) => icon.src);
    const names = Object.fromEntries(sources.map((name) => [name, hashedName(name, Buffer.from(name))]));
    const manifest = JSON.parse(appManifest(text, names).toString('utf8'));
    assert.deepEqual(manifest.icons.map((icon) => icon.src), sources.map((name) => names[name]));
    assert.equal(manifest.start_url, './');
    assert.throws(() => appManifest(text, {}), /no file icon-192\.png/);
  });
});
