// Snapshots ahead of the viewer: a hidden instance runs through each part in turn (the one
// playing first), leaving its snapshots in the store, so that even a first seek anywhere
// replays only a few seconds. It runs in slices between the page's own work, and starts again
// from its latest snapshot if a key reaches it (its run is then no longer the part's own).
//
// Its interface is narrow, as a worker's would be: soon() asks it to go on with the parts
// that lack snapshots, keyReached() tells it of a key for the programs; what it makes is
// read from the store (before(key, ticks)).
import {nextTask, requestStop} from './loader.js';
import {kTicksPerSecond} from './timing.js';
import {spacingFor} from './snapshots.js';

export class SnapshotMaker {
  constructor({session, loader, snapshots, ownData}) {
    Object.assign(this, {session, loader, snapshots, ownData});
    this.scout = null;
    this.timer = 0;
  }

  soon() {
    if (this.session.options.virtualClock || this.scout || this.timer) return;
    this.timer = setTimeout(() => {
      this.timer = 0;
      this.next();
    }, 500);
  }

  keyReached() {
    if (!this.scout) return;
    this.scout.keysSent = true;
    this.stop();
    this.soon();
  }

  next() {
    const {session} = this;
    if (this.scout || session.options.virtualClock || document.visibilityState === 'hidden' || !session.parts.length) return;
    const first = session.currentIndex();
    const order = [...session.parts.slice(first), ...session.parts.slice(0, first)];
    const part = order.find((p) => !this.snapshots.complete.has(this.ownData.key(p.name)));
    if (part) this.start(part);
  }

  async start(part) {
    const key = this.ownData.key(part.name);
    const s = {
      name: part.name, key, module: null, target: 0, end: Math.round(part.span * kTicksPerSecond),
      restoreFrom: this.snapshots.before(key, Infinity), restored: null, paintedAny: false, keysSent: false,
      stopped: false, waits: 0,
    };
    this.scout = s;
    let loaded;
    try {
      loaded = await this.loader.load(part.name);
    } catch {
      if (this.scout === s) this.scout = null;  // the part itself will say what failed
      return;
    }
    if (this.scout !== s) return;
    const module = this.loader.moduleOptions(part.name, loaded, {canvas: null, target: 0, hidden: true, headless: false}, {
      instantiateFailed: () => this.ended(s, false),
      print: () => {},
      printErr: () => {},
      onRetraceFrame: () => {},
      onRetraceWaiting: () => {
        const wait = {ticks: Math.floor(module.retraceTarget), number: ++s.waits};
        nextTask(() => this.on(s, wait));
      },
      onProgramExit: () => this.ended(s, true),
      onAbort: () => this.ended(s, false),
    });
    s.module = module;
    loaded[0](module).catch(() => this.ended(s, false));
  }

  // At one of its stops: it becomes its latest snapshot's program, or leaves one, and goes on.
  on(s, wait) {
    const module = s.module;
    if (s !== this.scout || s.stopped || !module.retraceWake || wait.number !== s.waits) return;
    if (s.key !== this.ownData.key(s.name)) {  // its data changed meanwhile
      this.stop();
      this.soon();
      return;
    }
    if (s.restoreFrom) {
      module.retraceRestore(s.restoreFrom.state);
      s.restored = s.restoreFrom;
      s.target = s.restoreFrom.ticks;
      s.restoreFrom = null;
    } else {
      this.snapshots.keep(s, wait, this.ownData.key(s.name), () => (s.restored ? s.restored.shown : null));
    }
    if (s.target >= s.end) {
      this.snapshots.complete.add(s.key);
      this.stop();
      this.soon();
      return;
    }
    // What the last stretch cost (an upper bound: the page's own work is counted too) sets
    // how far apart the part's snapshots lie.
    if (s.stretch && wait.ticks > s.stretch.from) {
      const msPerTick = (performance.now() - s.stretch.at) / (wait.ticks - s.stretch.from);
      this.snapshots.setSpacing(s.key, spacingFor(msPerTick));
    }
    s.stretch = {from: s.target, at: performance.now()};
    s.target = this.snapshots.nextStop(s.key, s.target, s.end);
    module.retraceTarget = s.target;
    const number = s.waits;
    nextTask(() => {
      if (s === this.scout && !s.stopped && number === s.waits) module.retraceWake?.();
    });
  }

  ended(s, complete) {
    if (s !== this.scout) return;
    if (complete && !s.keysSent) this.snapshots.complete.add(s.key);
    this.scout = null;
    if (complete) this.soon();
  }

  stop() {
    const s = this.scout;
    this.scout = null;
    if (!s) return;
    s.stopped = true;
    requestStop(s.module);
  }
}
