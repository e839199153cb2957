// The show's clock and the moments in it; the time notation the page runs (the one of the
// programs, compiled on its own) and the address of a moment written in it.
import {before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {compositionTicks, kOpenEndedSeconds, kTicksPerSecond, partAt, partsOf, showLength} from '../../../web/timing.js';
import {formatAddress, parseAddress, shortestTime} from '../../../web/address.js';
import {TimeNotation} from '../../../web/time-notation.js';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const site = path.resolve(process.env.RETRACE_WEB_SITE ?? path.join(repo, 'build-web/site'));
// The site names its files after their content; the page's table of names says which is which.
function inSite(name) {
  const table = /<script type="application\/json" id="site-files">(.*?)<\/script>/s.exec(fs.readFileSync(path.join(site, 'index.html'), 'utf8'));
  return path.join(site, (table ? JSON.parse(table[1]) : {})[name] ?? name);
}
let notation;
before(async () => {
  notation = await TimeNotation.fromBytes(fs.readFileSync(inSite('time-notation.wasm')));
});

const manifest = {programs: {a: {length: 10, shows: 'first'}, b: {length: 20.5}, c: {length: null, shows: 'credits'}}};
const parts = partsOf(manifest, ['a', 'b', 'c']);

describe('timing', () => {
  test('the parts follow one another; one without a length gets the open-ended span', () => {
    assert.deepEqual(parts, [
      {name: 'a', title: 'first', length: 10, span: 10, start: 0},
      {name: 'b', title: '', length: 20.5, span: 20.5, start: 10},
      {name: 'c', title: 'credits', length: null, span: kOpenEndedSeconds, start: 30.5},
    ]);
    assert.equal(showLength(parts), 30.5 + kOpenEndedSeconds);
    assert.equal(showLength([]), 0);
  });

  test('a moment of the show is a part and a time in it', () => {
    for (const [seconds, expected] of [
      [-3, {index: 0, time: 0}], [0, {index: 0, time: 0}], [9.99, {index: 0, time: 9.99}],
      [10, {index: 1, time: 0}], [30.5, {index: 2, time: 0}],
      [1000, {index: 2, time: 1000 - 30.5}],  // past the end: the last part
    ]) assert.deepEqual(partAt(parts, seconds), expected, `at ${seconds} s`);
    assert.deepEqual(partAt([], 5), {index: 0, time: 0});
  });

  test('a frame is composed 35 lines of 800 ticks after its retrace begins', () => {
    assert.equal(compositionTicks(0), 28000);
    assert.equal(compositionTicks(60), 60 * 420000 + 28000);
    assert.equal(kTicksPerSecond, 25175000);
  });
});

describe('the time notation', () => {
  test('SECONDS, M:SS.s and PART@ before either; nothing else', () => {
    for (const [text, expected] of [
      ['21.2', {part: '', seconds: 21.2}], ['1:10', {part: '', seconds: 70}], ['1:10.5', {part: '', seconds: 70.5}],
      ['facets@0:21.27', {part: 'facets', seconds: 21.27}], ['facets@21.2', {part: 'facets', seconds: 21.2}],
      ['', null], ['facets@', null], ['@1', null], ['1:99', null], ['1:5', null], ['-1', null], ['1e3', null],
      ['3.', null], ['x'.repeat(80), null], ['1\u00001', null],
    ]) {
      const read = notation.parse(text);
      assert.deepEqual(read && {part: read.part, seconds: read.seconds}, expected, JSON.stringify(text));
    }
  });

  test('times print as M:SS, rounded down to the digits asked for', () => {
    for (const [seconds, decimals, text] of [
      [0, 0, '0:00'], [59.99, 0, '0:59'], [61.25, 1, '1:01.2'], [21.3, 1, '0:21.3'], [600, 0, '10:00'], [253.9, 0, '4:13'],
    ]) assert.equal(notation.format(seconds, decimals), text, `${seconds} to ${decimals}`);
  });
});

describe('the address', () => {
  test('addresses of the show, and what is none', () => {
    for (const [hash, expected] of [
      ['#b@12.5', {index: 1, time: 12.5, paused: false, own: null}],  // the links the page wrote before
      ['#b@0:12.52&paused', {index: 1, time: 12.52, paused: true, own: null}],
      ['#b', {index: 1, time: 0, paused: false, own: null}],
      ['#@15', {index: 1, time: 5, paused: false, own: null}],  // from the show's start
      ['#@0:15&paused', {index: 1, time: 5, paused: true, own: null}],
      ['#a@1&own=AbC_-', {index: 0, time: 1, paused: false, own: 'AbC_-'}],
      ['#a@1&x=1&own=', {index: 0, time: 1, paused: false, own: ''}],
      ['#%62@2', {index: 1, time: 2, paused: false, own: null}],  // escaped
      ['', null], ['#', null], ['#@', null], ['#zz@1', null], ['#b@-1', null], ['#b@1e3', null], ['#b@1:99', null],
      ['#B@1', null], ['#a@b@1', null], ['#%E0%A4%A@1', null],  // a broken escape
    ]) assert.deepEqual(parseAddress(notation, hash, parts), expected, hash);
  });

  test('a frame\'s address is the shortest time that lands in its span, and reads back into it', () => {
    for (const retrace of [0, 1, 59, 60, 1274, 5999, 14998]) {
      const from = compositionTicks(retrace);
      const to = compositionTicks(retrace + 1);
      const text = shortestTime(notation, from, to, kTicksPerSecond);
      const ticks = Math.round(notation.parse(text).seconds * kTicksPerSecond);
      assert.ok(ticks >= from && ticks < to, `retrace ${retrace}: ${text} is ${ticks}, not in [${from}, ${to})`);
      assert.ok(text.split('.')[1].length <= 3, `retrace ${retrace}: ${text} is longer than it need be`);
    }
    // A span of one tick (a moment, not a frame) needs every digit.
    assert.equal(shortestTime(notation, 25175000 + 1, 25175000 + 2, kTicksPerSecond), '0:01.000001');
  });

  test('an address written is read back', () => {
    assert.equal(formatAddress({name: 'b', time: '0:12.52'}), '#b@0:12.52');
    assert.equal(formatAddress({name: 'a', time: '0:01.0', paused: true, fragment: 'xyz'}), '#a@0:01.0&paused&own=xyz');
    assert.deepEqual(parseAddress(notation, formatAddress({name: 'c', time: '0:07.99', paused: true, fragment: 'QQ'}), parts),
                     {index: 2, time: 7.99, paused: true, own: 'QQ'});
  });
});
