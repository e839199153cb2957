// Your own data: the files in place of the parts' own, and their form in a link.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {randomBytes} from 'node:crypto';
import {OwnData, kOwnLimit, kOwnLinkLimit, packForLink, unpackFromLink} from '../../../web/own-data.js';

describe('your own data', () => {
  test('each change is a new data for the snapshots; the interface shows file and source', () => {
    const own = new OwnData();
    assert.equal(own.key('facets'), 'facets:own');
    own.set('facets', {file: 'f.tsl', source: 'gem.glb', bytes: new Uint8Array(1)});
    own.set('curtain', {file: 'p.pcx', source: 'a.png', bytes: new Uint8Array(1)});
    own.set('facets', {file: 'f.tsl', source: 'cube.obj', bytes: new Uint8Array(1)});
    assert.deepEqual([own.key('facets'), own.key('curtain'), own.size], ['facets:3', 'curtain:2', 2]);
    assert.deepEqual(own.summary(), {facets: {file: 'f.tsl', source: 'cube.obj'}, curtain: {file: 'p.pcx', source: 'a.png'}});
    own.clear();
    assert.equal(own.key('facets'), 'facets:own');
  });

  test('a file goes into a link and comes back the same', async () => {
    const bytes = Uint8Array.from({length: 70_000}, (_, i) => (i * 7919) % 251);
    const fragment = await packForLink(bytes);
    assert.match(fragment, /^[A-Za-z0-9_-]+$/);
    assert.deepEqual(await unpackFromLink(fragment), bytes);
    assert.deepEqual(await unpackFromLink(await packForLink(new Uint8Array(0))), new Uint8Array(0));
  });

  test('a file too large for a link has none', async () => {
    const noise = new Uint8Array(randomBytes(kOwnLinkLimit));  // 4/3 as many characters in base64
    assert.equal((await packForLink(noise)) === null, true);
  });

  test('a link the page did not write is refused with its reason', async () => {
    const bomb = await packForLink(new Uint8Array(kOwnLimit + 1));  // deflates to almost nothing
    for (const [fragment, reason] of [
      ['a+b/', /not data the page wrote/], ['abcde', /not data the page wrote/],
      ['A'.repeat(kOwnLinkLimit + 4), /not data the page wrote/],
      ['____', /damaged/], [bomb, /more than 1024 KB/],
    ]) await assert.rejects(unpackFromLink(fragment), reason, fragment.slice(0, 20));
  });
});
