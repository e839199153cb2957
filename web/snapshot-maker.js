// Snapshots ahead of the viewer: a hidden instance runs through each part in turn (the one
// playing first), leaving its snapshots in the store, so that even a first seek anywhere
// replays only a few seconds. It runs off the page's thread, in a worker (snapshot-worker.js),
// from the moment the page has its parts; each snapshot comes over without a copy, and the
// page keeps only the store. A part whose snapshots were dropped (the store is bounded) is gone
// through again from its latest one only when a run passes there.
//
// Its stops lie as far apart as the viewer's thread replays in its budget, measured against
// the worker's own (replay-cost.js); when the viewer's thread turns out much slower than was
// thought, the parts already gone through are gone through again, their snapshots closer.
//
// Its interface is narrow: soon() asks it to go on with the parts that lack snapshots;
// costsChanged() says that the viewer's thread was measured; keyReached() is kept for the
// keys' sake (no key reaches the worker's instance, so its runs stay the parts' own); what it
// makes is read from the store (before(key, ticks)).
import {siteFile} from './site-files.js';
import {PagesReceived} from './snapshots.js';
import {kTicksPerSecond} from './timing.js';

// A part is gone through again once replaying it is found to cost the viewer's thread this
// many times more than when it was.
const kRefineAbove = 1.25;

export class SnapshotMaker {
  constructor({session, loader, snapshots, ownData}) {
    Object.assign(this, {session, loader, snapshots, ownData});
    this.worker = null;
    this.job = null;  // {id, name, key, slowdown, sent} of the part it goes through
    this.madeWith = new Map();  // key of a part gone through -> the viewer's cost it was spaced by
    this.again = new Set();  // keys of parts to go through again from their start
    this.jobs = 0;
    this.pages = new PagesReceived();  // the pages of the job's last snapshot
  }

  soon() {
    if (this.session.options.virtualClock || this.job) return;
    queueMicrotask(() => this.next());
  }

  keyReached() {}

  next() {
    const {session} = this;
    if (this.job || session.options.virtualClock || document.visibilityState === 'hidden' || !session.parts.length) return;
    // The part shown first; then every part not yet gone through, before one is gone through
    // again with its snapshots closer.
    const first = session.currentIndex();
    const order = [...session.parts.slice(first), ...session.parts.slice(0, first)];
    const key = (p) => this.ownData.key(p.name);
    const wanted = (p) => !this.snapshots.complete.has(key(p));
    const part = [order[0]].find(wanted) ?? order.find((p) => wanted(p) && !this.again.has(key(p))) ?? order.find(wanted);
    if (part) this.start(part);
  }

  startWorker() {
    if (this.worker) return this.worker;
    this.worker = new Worker(siteFile('snapshot-worker.js'), {type: 'module'});
    this.worker.onmessage = ({data}) => {
      if (data.snapshot) this.received(data);
      else this.ended(data.ended);
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      console.warn(`snapshot maker: ${event.message || 'cannot start its worker'}`);
      this.worker = null;  // seeks replay from the snapshots the runs leave
      this.job = null;
    };
    return this.worker;
  }

  async start(part) {
    const key = this.ownData.key(part.name);
    const slowdown = this.snapshots.costs.slowdownFor(key);
    const job = {id: ++this.jobs, name: part.name, key, slowdown, sent: slowdown};
    this.job = job;
    this.pages = new PagesReceived();
    let wasm;
    let data;
    try {
      [wasm, data] = await Promise.all([this.loader.wasm(part.name), this.loader.dataPackage(part.name)]);
    } catch {
      if (this.job === job) this.job = null;  // the part itself will say what failed
      return;
    }
    if (this.job !== job || key !== this.ownData.key(part.name)) return;
    const from = this.again.delete(key) ? null : this.snapshots.before(key, Infinity);
    const own = this.ownData.get(part.name);
    const copy = data ? data.slice(0) : null;
    this.startWorker()?.postMessage({make: {
      id: job.id, name: part.name, key, script: new URL(siteFile(`${part.name}.js`), location.href).href, wasm, data: copy,
      own: own ? {file: own.file, bytes: own.bytes} : null, keyTimes: this.session.options.keyTimes,
      end: Math.round(part.span * kTicksPerSecond), from: from ? {ticks: from.ticks, state: from.state} : null,
      spacing: this.snapshots.spacing(key), slowdown,
    }}, copy ? [copy] : []);
    if (!this.worker) this.job = null;
  }

  // A snapshot from the worker: kept if the part still plays that data and has none beside it.
  received(message) {
    this.take(message);
    this.worker?.postMessage({taken: message.job});  // the worker goes on
  }

  take({job, snapshot: {key, ticks, state}, stretch}) {
    if (!this.job || this.job.id !== job) return;
    if (key !== this.ownData.key(this.job.name)) {  // its data changed meanwhile
      this.stop();
      this.soon();
      return;
    }
    const whole = this.pages.unpack(state);
    if (!whole) {  // a page it takes the page to have is missing: the part is gone through anew
      this.stop();
      this.soon();
      return;
    }
    if (stretch) this.snapshots.costs.note('maker', key, stretch.ticks, stretch.ms);
    // Where it stops is the worker's to choose; a part gone through again adds only the new.
    if (!this.snapshots.near(key, ticks)) this.snapshots.add(key, {ticks, state: whole, shown: null});
  }

  // The viewer's thread or the maker's was measured: the worker's stops follow, and a part
  // spaced for a cost well below what it turned out to be is gone through again.
  costsChanged() {
    const {costs} = this.snapshots;
    const slowdown = this.job ? costs.slowdownFor(this.job.key) : 0;
    if (this.job && slowdown !== this.job.sent) {
      this.job.sent = slowdown;
      this.job.slowdown = Math.min(this.job.slowdown, slowdown);
      this.worker?.postMessage({slowdown});
    }
    for (const [key, made] of this.madeWith) {
      if (!(costs.viewerCost(key) >= made * kRefineAbove)) continue;
      this.madeWith.delete(key);
      this.snapshots.complete.delete(key);
      this.again.add(key);
    }
    this.soon();
  }

  ended({key, complete}) {
    if (!this.job || this.job.key !== key) return;
    const {slowdown} = this.job;
    this.job = null;
    if (!complete) return;
    this.snapshots.complete.add(key);
    // The cost the part was spaced by: its own on this thread, times the slowdown it had.
    this.madeWith.set(key, (this.snapshots.costs.maker.get(key) ?? 0) * slowdown);
    this.soon();
  }

  stop() {
    if (!this.job) return;
    this.job = null;
    this.worker?.postMessage({stop: true});
  }
}
