// Snapshots ahead of the viewer: a hidden instance runs through each part in turn (the one
// playing first), leaving its snapshots in the store, so that even a first seek anywhere
// replays only a few seconds. It runs off the page's thread, in a worker (snapshot-worker.js),
// from the moment the page has its parts; each snapshot comes over without a copy, and the
// page keeps only the store. A part whose snapshots were dropped (the store is bounded) is gone
// through again from its latest one only when a run passes there.
//
// Its interface is narrow: soon() asks it to go on with the parts that lack snapshots;
// keyReached() is kept for the keys' sake (no key reaches the worker's instance, so its runs
// stay the parts' own); what it makes is read from the store (before(key, ticks)).
import {siteFile} from './site-files.js';
import {kTicksPerSecond} from './timing.js';

export class SnapshotMaker {
  constructor({session, loader, snapshots, ownData}) {
    Object.assign(this, {session, loader, snapshots, ownData});
    this.worker = null;
    this.job = null;  // {name, key} of the part it goes through
  }

  soon() {
    if (this.session.options.virtualClock || this.job) return;
    queueMicrotask(() => this.next());
  }

  keyReached() {}

  next() {
    const {session} = this;
    if (this.job || session.options.virtualClock || document.visibilityState === 'hidden' || !session.parts.length) return;
    const first = session.currentIndex();
    const order = [...session.parts.slice(first), ...session.parts.slice(0, first)];
    const part = order.find((p) => !this.snapshots.complete.has(this.ownData.key(p.name)));
    if (part) this.start(part);
  }

  startWorker() {
    if (this.worker) return this.worker;
    this.worker = new Worker(siteFile('snapshot-worker.js'), {type: 'module'});
    this.worker.onmessage = ({data}) => (data.snapshot ? this.received(data) : this.ended(data.ended));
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
    const job = {name: part.name, key};
    this.job = job;
    let wasm;
    let data;
    try {
      [wasm, data] = await Promise.all([this.loader.wasm(part.name), this.loader.dataPackage(part.name)]);
    } catch {
      if (this.job === job) this.job = null;  // the part itself will say what failed
      return;
    }
    if (this.job !== job || key !== this.ownData.key(part.name)) return;
    const from = this.snapshots.before(key, Infinity);
    const own = this.ownData.get(part.name);
    const copy = data ? data.slice(0) : null;
    this.startWorker()?.postMessage({make: {
      name: part.name, key, script: new URL(siteFile(`${part.name}.js`), location.href).href, wasm, data: copy,
      own: own ? {file: own.file, bytes: own.bytes} : null, keyTimes: this.session.options.keyTimes,
      end: Math.round(part.span * kTicksPerSecond), from: from ? {ticks: from.ticks, state: from.state} : null,
      spacing: this.snapshots.spacing(key),
    }}, copy ? [copy] : []);
    if (!this.worker) this.job = null;
  }

  // A snapshot from the worker: kept if the part still plays that data and has none near it.
  received({snapshot: {key, ticks, state}, spacing}) {
    if (!this.job || this.job.key !== key) return;
    if (key !== this.ownData.key(this.job.name)) {  // its data changed meanwhile
      this.stop();
      this.soon();
      return;
    }
    this.snapshots.setSpacing(key, spacing);
    if (this.snapshots.wants(key, ticks)) this.snapshots.add(key, {ticks, state, shown: null});
  }

  ended({key, complete}) {
    if (!this.job || this.job.key !== key) return;
    this.job = null;
    if (complete) this.snapshots.complete.add(key);
    if (complete) this.soon();
  }

  stop() {
    if (!this.job) return;
    this.job = null;
    this.worker?.postMessage({stop: true});
  }
}
