// The snapshots a seek resumes from, and the session's times and states.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {PagesReceived, Store, changedPages, kSnapshotTicks, sizeOf} from '../../../web/snapshots.js';
import {kReplayBudgetMs} from '../../../web/replay-cost.js';
import {Session, optionsOf} from '../../../web/session.js';
import {compositionTicks, kTicksPerSecond, partsOf} from '../../../web/timing.js';

const S = kTicksPerSecond;

// An instance waiting at its target, as the store sees it.
function waiting(key, ticks, overrides = {}) {
  let taken = 0;
  const r = {key, waits: 1, stopped: false, keysSent: false,
             module: {retraceWake() {}, retraceSnapshot: () => `state ${++taken}`}, ...overrides};
  return {r, wait: {ticks, number: 1}};
}

describe('snapshots', () => {
  test('the latest at or before a moment, kept in order whatever order they came in', () => {
    const store = new Store();
    for (const ticks of [6 * S, 2 * S, 4 * S]) store.add('a:own', {ticks, state: ticks});
    assert.deepEqual(store.lists.get('a:own').map((s) => s.ticks), [2 * S, 4 * S, 6 * S]);
    for (const [at, expected] of [[S, null], [2 * S, 2 * S], [5 * S, 4 * S], [Infinity, 6 * S]]) {
      assert.equal(store.before('a:own', at)?.ticks ?? null, expected, `before ${at / S} s`);
    }
    assert.equal(store.before('b:own', Infinity), null);
    assert.equal(store.count('a:own'), 3);
  });

  test('one is wanted only a spacing after the last; the spacing follows what a replay costs', () => {
    const store = new Store();
    assert.equal(store.spacing('a:own'), kSnapshotTicks);
    assert.equal(store.wants('a:own', kSnapshotTicks - 1), false);
    assert.equal(store.wants('a:own', kSnapshotTicks), true);
    store.add('a:own', {ticks: 3 * S});
    assert.equal(store.wants('a:own', 3 * S + kSnapshotTicks - 1), false);
    assert.equal(store.wants('a:own', 3 * S + kSnapshotTicks), true);
    // The maker's: any not beside one the store has.
    assert.deepEqual([2.95, 3.09, 3.1, 2.9].map((t) => store.near('a:own', t * S)), [true, true, false, false]);
    assert.equal(store.near('b:own', 3 * S), false);
    store.costs.note('viewer', 'a:own', S, kReplayBudgetMs / 4);  // the budget's replay goes 4 s
    assert.equal(store.spacing('a:own'), 4 * S);
    assert.equal(store.nextStop('a:own', S, 100 * S), 5 * S);
    assert.equal(store.nextStop('a:own', S, 3 * S), 3 * S);  // never past the moment sought
  });

  test('kept only from the part\'s own run, of the data it plays now, at its latest wait', () => {
    for (const [what, overrides, key, kept] of [
      ['its own run', {}, 'a:own', 1],
      ['a key reached it', {keysSent: true}, 'a:own', 0],
      ['stopped', {stopped: true}, 'a:own', 0],
      ['an older wait', {waits: 2}, 'a:own', 0],
      ['its data changed', {}, 'a:3', 0],
      ['no snapshots in this build', {module: {retraceWake() {}}}, 'a:own', 0],
    ]) {
      const store = new Store();
      const {r, wait} = waiting('a:own', 4 * S, overrides);
      store.keep(r, wait, key, () => 'frame');
      assert.equal(store.count('a:own'), kept, what);
      if (kept) assert.deepEqual(store.before('a:own', Infinity), {ticks: 4 * S, state: 'state 1', shown: 'frame'});
    }
    const store = new Store();
    store.keep(...Object.values(waiting('a:own', Infinity)), 'a:own', () => null);
    assert.equal(store.count('a:own'), 0, 'the virtual clock has no moment');
  });

  test('a part\'s data changed: all its snapshots go, and only its', () => {
    const store = new Store();
    for (const key of ['a:own', 'a:1', 'ab:own']) {
      store.add(key, {ticks: S});
      store.complete.add(key);
      store.costs.note('maker', key, S, 10);
    }
    store.forget('a');
    assert.deepEqual([[...store.lists.keys()], [...store.complete], [...store.costs.maker.keys()]],
                     [['ab:own'], ['ab:own'], ['ab:own']]);
  });
});

describe('the snapshots\' bytes', () => {
  // A snapshot of `kib` KiB of memory pages and a frame log of 1 KiB.
  const snapshot = (ticks, kib) => ({ticks, state: {pages: new Int32Array(0), data: new Uint8Array(kib * 1024),
                                                    files: [{contents: new Uint8Array(1024)}]}});

  test('counted as the pages, the files and the frame shown', () => {
    assert.equal(sizeOf({state: {pages: new Int32Array(4), data: new Uint32Array(8), files: [{contents: new Uint8Array(3)}]},
                         shown: {pixels: new Uint8Array(5)}}), 16 + 32 + 3 + 5);
    assert.equal(sizeOf({state: 'opaque'}), 0);
  });

  test('past the cap the farthest from the viewer go first, in any part; forgetting gives bytes back', () => {
    let viewer = 0;
    const store = new Store({capBytes: 3 * 11 * 1024, distance: (key, ticks) => Math.abs((key === 'b:own' ? 100 * S : 0) + ticks - viewer)});
    for (const ticks of [2, 4, 6]) store.add('a:own', snapshot(ticks * S, 10));
    assert.equal(store.bytes, 3 * 11 * 1024);
    store.add('a:own', snapshot(8 * S, 10));  // the viewer is at 0: 8 s is the farthest
    assert.deepEqual(store.lists.get('a:own').map((s) => s.ticks / S), [2, 4, 6]);
    viewer = 7 * S;
    store.add('a:own', snapshot(8 * S, 10));  // now 2 s is
    assert.deepEqual(store.lists.get('a:own').map((s) => s.ticks / S), [4, 6, 8]);
    viewer = 100 * S;
    store.add('b:own', snapshot(0, 10));  // the viewer went on to the next part
    assert.deepEqual([store.count('a:own'), store.count('b:own')], [2, 1]);
    assert.equal(store.before('a:own', 5 * S), null, 'a far seek starts from the nearest left, here the start');
    store.forget('a');
    assert.equal(store.bytes, 11 * 1024);
  });

  // A program's state: memory pages `numbers` (page k filled with fill[k]) and a file.
  const programState = (numbers, fills) => {
    const data = new Uint32Array(numbers.length * 1024);
    fills.forEach((fill, k) => data.fill(fill, k * 1024, (k + 1) * 1024));
    return {size: 65536, pages: Int32Array.from(numbers), data, stack: 7, asyncData: 9,
            files: [{fd: 3, path: '/frames.log', contents: new Uint8Array(100)}]};
  };

  test('a page equal to the one before it is held once, and each state comes back whole', () => {
    const store = new Store();
    const states = [programState([0, 1, 5], [1, 2, 3]), programState([0, 1, 5], [1, 9, 3]), programState([0, 5, 6], [1, 3, 4])];
    states.forEach((state, i) => store.add('a:own', {ticks: (i + 1) * S, state: structuredClone(state), shown: null}));
    const index = 3 * 4 + 100;  // the page numbers and the file of each
    // 3 pages, then 1 new (page 1), then 1 new (page 6; page 5 is equal, page 0 too).
    assert.equal(store.bytes, 3 * index + (3 + 1 + 1) * 4096);
    states.forEach((state, i) => assert.deepEqual(store.before('a:own', (i + 1) * S).state, state, `state ${i + 1}`));
    store.capBytes = 0;
    store.trim();
    assert.equal(store.bytes, 0, 'every page given back once no snapshot holds it');
  });

  test('handed over from the maker\'s thread, only changed pages go, and each state comes back whole', () => {
    const states = [programState([0, 1, 5], [1, 2, 3]), programState([0, 1, 5], [1, 9, 3]), programState([0, 5, 6], [1, 3, 4])];
    const received = new PagesReceived();
    const store = new Store();
    let previous = null;
    const sent = [];
    states.forEach((state, i) => {
      const [handed, buffers] = changedPages(previous, state);
      previous = state;
      sent.push(Array.from(handed.changed));
      assert.equal(handed.data.length, handed.changed.length * 1024, `state ${i + 1}`);
      assert.ok(buffers.includes(handed.data.buffer) && !buffers.includes(state.data.buffer), 'the kept state is not handed over');
      store.add('a:own', {ticks: (i + 1) * S, state: received.unpack(structuredClone(handed)), shown: null});
    });
    assert.deepEqual(sent, [[0, 1, 2], [1], [2]]);
    states.forEach((state, i) => assert.deepEqual(store.before('a:own', (i + 1) * S).state, state, `state ${i + 1}`));
    assert.equal(store.bytes, 3 * (3 * 4 + 100) + 5 * 4096, 'a page that did not change is held once');
    const [lost] = changedPages(states[0], states[1]);
    assert.equal(new PagesReceived().unpack(lost), null, 'a page it should have and has not');
  });
});

describe('the session', () => {
  const manifest = {programs: {a: {length: 10}, b: {length: null}}};
  const session = () => Object.assign(new Session(optionsOf('')), {parts: partsOf(manifest, ['a', 'b'])});

  test('the options of the query', () => {
    assert.deepEqual(optionsOf('?program=a&clock=virtual&keys=5,10'),
                     {virtualClock: true, keyTimes: '5,10', onlyProgram: 'a'});
    assert.deepEqual(optionsOf(''), {virtualClock: false, keyTimes: null, onlyProgram: null});
  });

  test('the time played: the moment sought, the target, or the frame shown on the virtual clock', () => {
    const s = session();
    assert.deepEqual([s.partTime(), s.showTime(), s.showLength(), s.playing()], [0, 0, 50, false]);
    s.state = 'done';
    assert.equal(s.showTime(), 50);
    for (const [run, partTime, showTime, playing] of [
      [{index: 1, phase: 'seek', seekTo: 7 * S, target: 2 * S, playAfter: true}, 7, 17, true],
      [{index: 0, phase: 'pause', target: 3 * S}, 3, 3, false],
      [{index: 0, phase: 'play', target: 30 * S}, 30, 10, true],  // within the part's span
      [{index: 1, phase: 'load', target: 0, playAfter: false}, 0, 10, false],
      [{index: 1, phase: 'play', target: Infinity, shownRetrace: 60}, compositionTicks(60) / S, 10 + compositionTicks(60) / S, true],
      [{index: 1, phase: 'play', target: Infinity, shownRetrace: 0}, 0, 10, true],
    ]) {
      s.run = run;
      assert.deepEqual([s.partTime(), s.showTime(), s.playing(), s.currentIndex()], [partTime, showTime, playing, run.index],
                       JSON.stringify(run));
    }
  });
});
