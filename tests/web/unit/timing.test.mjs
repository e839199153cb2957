// The show's clock and the moments in it; the address of a moment.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {clock, compositionTicks, kOpenEndedSeconds, kTicksPerSecond, partAt, partsOf, showLength} from '../../../web/timing.js';
import {formatAddress, parseAddress} from '../../../web/address.js';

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

  test('clock texts', () => {
    for (const [seconds, tenths, text] of [
      [0, false, '0:00'], [59.99, false, '0:59'], [61.25, true, '1:01.3'], [-1, true, '0:00.0'], [600, false, '10:00'],
    ]) assert.equal(clock(seconds, tenths), text);
  });

  test('a frame is composed 35 lines of 800 ticks after its retrace begins', () => {
    assert.equal(compositionTicks(0), 28000);
    assert.equal(compositionTicks(60), 60 * 420000 + 28000);
    assert.equal(kTicksPerSecond, 25175000);
  });
});

describe('the address', () => {
  test('addresses of the show, and what is none', () => {
    for (const [hash, expected] of [
      ['#b@12.5', {index: 1, time: 12.5, own: null}],
      ['#b', {index: 1, time: 0, own: null}],
      ['#b@3.', {index: 1, time: 3, own: null}],
      ['#@15', {index: 1, time: 5, own: null}],  // from the show's start
      ['#a@1&own=AbC_-', {index: 0, time: 1, own: 'AbC_-'}],
      ['#a@1&x=1&own=', {index: 0, time: 1, own: ''}],
      ['#%62@2', {index: 1, time: 2, own: null}],  // escaped
      ['', null], ['#', null], ['#@', null], ['#zz@1', null], ['#b@-1', null], ['#b@1e3', null],
      ['#B@1', null], ['#%E0%A4%A@1', null],  // a broken escape
    ]) assert.deepEqual(parseAddress(hash, parts), expected, hash);
  });

  test('an address written is read back, to the tenth below', () => {
    assert.equal(formatAddress('b', 12.56), '#b@12.5');
    assert.equal(formatAddress('b', 0, null), '#b@0');
    assert.equal(formatAddress('a', 1.04, 'xyz'), '#a@1&own=xyz');
    assert.deepEqual(parseAddress(formatAddress('c', 7.99, 'QQ'), parts), {index: 2, time: 7.9, own: 'QQ'});
  });
});
