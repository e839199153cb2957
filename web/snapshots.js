// The snapshots a seek resumes from: for each part (and the data it plays), the whole state of
// its program at moments a few seconds apart, each taken while the program waited at a target
// (host/web/retrace_library.js makes and restores them). A seek restores the latest one at or
// before its moment and replays only the rest. How far apart they lie follows what replaying
// the part costs the viewer's thread (replay-cost.js): a part that takes longer to compute is
// kept more often.
// Their bytes are bounded: a memory page equal to the same page of the snapshot before it is
// kept once for both (most of a program's memory stays as it was loaded), and past kCapBytes
// the snapshots farthest from the viewer's moment give way first, so that the page's memory
// stays flat however long it plays.
// Pure (tested in tests/web/unit/).
import {ReplayCosts} from './replay-cost.js';
import {kTicksPerSecond} from './timing.js';

// Half a second apart until the cost of replaying a part is known.
export const kSnapshotTicks = 0.5 * kTicksPerSecond;
// Two snapshots nearer than this are one too many.
const kNearTicks = 0.1 * kTicksPerSecond;
export const kCapBytes = 96 * 1024 * 1024;

export const kPageWords = 1024;  // a memory page of a snapshot (host/web/retrace_library.js)

export function equalWords(a, b) {
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// A program's state as retraceSnapshot() gives it ({size, pages, data, stack, asyncData,
// files}), with its memory held page by page: a page equal to the one at the same place in
// `previous` (another SharedState) is that one's. A state may come with its pages already
// held so ({pages, chunks, ...}: the snapshot maker's). whole() gives the state back as it was.
export class SharedState {
  constructor({pages, data, chunks, ...rest}, previous) {
    this.rest = rest;
    this.pages = pages;
    if (chunks) {
      this.chunks = chunks;
      return;
    }
    const before = new Map();
    previous?.pages.forEach((page, k) => before.set(page, previous.chunks[k]));
    this.chunks = Array.from(pages, (page, k) => {
      const chunk = data.subarray(k * kPageWords, (k + 1) * kPageWords);
      const old = before.get(page);
      return old && equalWords(old, chunk) ? old : chunk.slice();
    });
  }

  static holds(state) {
    return state?.pages instanceof Int32Array && (state.data instanceof Uint32Array || Array.isArray(state.chunks));
  }

  whole() {
    const data = new Uint32Array(this.chunks.length * kPageWords);
    this.chunks.forEach((chunk, k) => data.set(chunk, k * kPageWords));
    return {...this.rest, pages: this.pages, data};
  }
}

// A snapshot's state (as retraceSnapshot() gives it) to hand over to another thread after
// `previous` (the one handed over before it, or null): of its memory pages, only those that
// changed since (state.changed: their indices in state.pages; state.data: them, in order).
// Returns [that state, the buffers to transfer with it]; `state` itself is left whole.
export function changedPages(previous, state) {
  const {pages, data} = state;
  const before = new Map();
  previous?.pages.forEach((number, k) => before.set(number, k));
  const page = (words, k) => words.subarray(k * kPageWords, (k + 1) * kPageWords);
  const changed = [];
  pages.forEach((number, k) => {
    const j = before.get(number);
    if (j === undefined || !equalWords(page(data, k), page(previous.data, j))) changed.push(k);
  });
  const fresh = new Uint32Array(changed.length * kPageWords);
  changed.forEach((k, c) => fresh.set(page(data, k), c * kPageWords));
  const handed = {...state, pages: pages.slice(), data: fresh, changed: Int32Array.from(changed)};
  return [handed, [handed.pages.buffer, fresh.buffer, handed.changed.buffer, ...state.files.map((file) => file.contents.buffer)]];
}

// The receiving side of changedPages(): each state handed over becomes one SharedState
// takes ({pages, chunks, ...}), a page that did not change the same array as in the state
// before it.
export class PagesReceived {
  constructor() { this.last = new Map(); }  // page number -> its words in the last state

  // Null if a page it says did not change was not in the last state.
  unpack({pages, data, changed, ...rest}) {
    const chunks = [];
    let c = 0;
    for (let k = 0; k < pages.length; ++k) {
      let chunk = this.last.get(pages[k]);
      if (changed[c] === k) {
        chunk = data.slice(c * kPageWords, (c + 1) * kPageWords);
        ++c;
      }
      if (!chunk) return null;
      chunks.push(chunk);
    }
    this.last = new Map(Array.from(pages, (page, k) => [page, chunks[k]]));
    return {...rest, pages, chunks};
  }
}

// The bytes a snapshot holds: its memory pages, its files and the frame it shows.
export function sizeOf(snapshot) {
  const state = snapshot.state ?? {};
  let bytes = (state.data?.byteLength ?? 0) + (state.pages?.byteLength ?? 0) + (snapshot.shown?.pixels?.byteLength ?? 0);
  for (const file of state.files ?? []) bytes += file.contents?.byteLength ?? 0;
  return bytes;
}

export class Store {
  // `distance(key, ticks)`: how far a snapshot lies from what the viewer sees (in any unit);
  // the farthest is dropped first once the snapshots hold more than `capBytes`.
  constructor({everyTicks = kSnapshotTicks, capBytes = kCapBytes, distance = (key, ticks) => ticks} = {}) {
    Object.assign(this, {everyTicks, capBytes, distance});  // everyTicks: until a part's cost is known
    this.bytes = 0;
    this.sizes = new WeakMap();  // snapshot -> its bytes, but for its shared pages
    this.shared = new WeakMap();  // snapshot -> its SharedState
    this.pageUses = new WeakMap();  // a shared page -> how many snapshots hold it
    this.costs = new ReplayCosts();  // what replaying each part costs, so its spacing
    this.lists = new Map();  // key -> [{ticks, state, shown}] by ticks
    this.complete = new Set();  // keys whose whole part has been seen
  }

  // The latest snapshot at or before `ticks`, or null.
  before(key, ticks) {
    const list = this.lists.get(key) ?? [];
    let found = null;
    for (const snapshot of list) {
      if (snapshot.ticks > ticks) break;
      found = snapshot;
    }
    return found;
  }

  // The ticks between two snapshots of `key`.
  spacing(key) { return this.costs.spacing(key, this.everyTicks); }

  // The next moment, after `ticks`, at which a replay waits so that a snapshot can be taken.
  nextStop(key, ticks, seekTo) { return Math.min(seekTo, ticks + this.spacing(key)); }

  // Whether a snapshot at `ticks` is worth keeping: none lies within the spacing before it.
  wants(key, ticks) {
    const spacing = this.spacing(key);
    if (ticks < spacing) return false;
    const last = this.before(key, ticks);
    return ticks - (last?.ticks ?? 0) >= spacing;
  }

  // Whether a snapshot lies within `within` ticks of `ticks`.
  near(key, ticks, within = kNearTicks) {
    return (this.lists.get(key) ?? []).some((snapshot) => Math.abs(snapshot.ticks - ticks) < within);
  }

  // Keeps `snapshot` ({ticks, state, shown}); its state is read back whole (snapshot.state).
  add(key, snapshot) {
    if (!this.lists.has(key)) this.lists.set(key, []);
    const list = this.lists.get(key);
    const at = list.findIndex((s) => s.ticks > snapshot.ticks);
    const index = at < 0 ? list.length : at;
    if (SharedState.holds(snapshot.state)) {
      const shared = new SharedState(snapshot.state, this.shared.get(list[index - 1]) ?? null);
      this.shared.set(snapshot, shared);
      this.sizes.set(snapshot, sizeOf({...snapshot, state: {...shared.rest, pages: shared.pages}}));
      Object.defineProperty(snapshot, 'state', {get: () => shared.whole(), enumerable: true, configurable: true});
      for (const chunk of shared.chunks) this.usePage(chunk, 1);
    } else {
      this.sizes.set(snapshot, sizeOf(snapshot));
    }
    list.splice(index, 0, snapshot);
    this.bytes += this.sizes.get(snapshot);
    this.trim();
  }

  // Counts a shared page in or out of a snapshot: its bytes count while any holds it.
  usePage(chunk, change) {
    const uses = (this.pageUses.get(chunk) ?? 0) + change;
    this.pageUses.set(chunk, uses);
    if (uses === (change > 0 ? 1 : 0)) this.bytes += change * chunk.byteLength;
  }

  release(snapshot) {
    this.bytes -= this.sizes.get(snapshot);
    for (const chunk of this.shared.get(snapshot)?.chunks ?? []) this.usePage(chunk, -1);
  }

  // Drops the snapshots farthest from the viewer until the rest fit in the cap.
  trim() {
    if (this.bytes <= this.capBytes) return;
    const all = [];
    for (const [key, list] of this.lists) for (const snapshot of list) all.push({key, snapshot, far: this.distance(key, snapshot.ticks)});
    all.sort((a, b) => b.far - a.far);
    const dropped = new Set();
    for (const {snapshot} of all) {
      if (this.bytes <= this.capBytes) break;
      dropped.add(snapshot);
      this.release(snapshot);
    }
    for (const [key, list] of this.lists) this.lists.set(key, list.filter((s) => !dropped.has(s)));
  }

  // Keeps instance `r` (a run or the snapshot maker's), waiting at `wait`, when its part has
  // no snapshot near that moment. Only a run that no key has reached is the part's own run,
  // and only one of the data the part plays now (`key`). `shown()` gives the frame displayed.
  keep(r, wait, key, shown) {
    const module = r.module;
    if (r.stopped || r.keysSent || !module.retraceWake || !module.retraceSnapshot || wait.number !== r.waits) return;
    const ticks = wait.ticks;
    if (!Number.isFinite(ticks) || r.key !== key || !this.wants(r.key, ticks)) return;
    this.add(r.key, {ticks, state: module.retraceSnapshot(), shown: shown()});
  }

  // Every snapshot of a part, whatever data it played (its data changed).
  forget(name) {
    for (const key of [...this.lists.keys()]) {
      if (!key.startsWith(`${name}:`)) continue;
      for (const snapshot of this.lists.get(key)) this.release(snapshot);
      this.lists.delete(key);
    }
    for (const key of [...this.complete]) if (key.startsWith(`${name}:`)) this.complete.delete(key);
    this.costs.forget(name);
  }

  count(key) { return this.lists.get(key)?.length ?? 0; }
}
