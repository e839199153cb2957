// One part on the canvas, a run: an instance of the part's program, become the latest
// snapshot before its moment (or at its start) and replayed unseen the rest of the way,
// then played or held there; its frames painted, its end reported and the next part started.
//
// Every run is exact: the program's clock (host/web/clock.h) follows the virtual clock's
// rules, and the page only says how far emulated time may go (the target).
//
// A fresh instance takes a slow phone some 100 ms to start, so a run starts in none it can do
// without: a seek within the part on the canvas restores its snapshot into the instance
// already there (any instance of the part and its data can become a snapshot's program), and
// spares (spares.js) are started ahead, while the page is idle; a run takes one waiting at its
// first target, which is just where a new instance would be, and it goes on from there.
import {nextTask, readFrameLog, requestStop} from './loader.js';
import {Spares} from './spares.js';
import {kTicksPerSecond} from './timing.js';

export class Runner {
  // view: {refresh(), partChanged(), arrived(), painted(), showText(line),
  // setStatus(text)}, what the page shows of a run.
  constructor({session, api, loader, snapshots, maker, ownData, screen, pacing, view}) {
    Object.assign(this, {session, api, loader, snapshots, maker, ownData, screen, pacing, view});
    this.spares = new Spares({session, loader, ownData, make: (holder, loaded) => this.createInstance(holder, loaded, {
      canvas: this.screen.frameCanvas, target: 0, hidden: true, headless: false,
    })});
  }

  setState(state) {
    if (this.session.state === state) return;
    this.session.state = state;
    this.api.state = state;
    this.view.refresh();
    this.api.dispatchEvent(new CustomEvent('statechange', {detail: {state}}));
  }

  // Starts a fresh instance of part `index` and lets it run unseen to `seconds`; then it
  // plays, or stays paused there.
  async start(index, seconds, playAfter) {
    const {session, snapshots} = this;
    const {virtualClock} = session.options;
    const mine = ++session.generation;
    const part = session.parts[index];
    const seekTo = Math.max(0, Math.round(seconds * kTicksPerSecond));
    const key = this.ownData.key(part.name);
    const from = !virtualClock && seekTo > 0 ? snapshots.before(key, seekTo) : null;
    const reused = from ? this.reusable(session.run, part.name, key) : null;
    this.leave(session.run, reused);
    this.stop();
    const r = {
      index, name: part.name, module: null, phase: 'load', playAfter, key,
      target: virtualClock ? Infinity : from ? 0 : snapshots.nextStop(key, 0, seekTo), seekTo, restoreFrom: from,
      restored: null, shownRetrace: 0, paintedAny: false, keysSent: false, waits: 0,
      wakeWanted: false, stopped: false, generation: mine,
    };
    session.run = r;
    this.api.program = part.name;
    this.api.frame = null;
    this.setState('loading');
    this.view.partChanged();
    let loaded;
    try {
      loaded = await this.loader.load(part.name);
    } catch (error) {
      if (mine === session.generation) this.fail(error);
      return;
    }
    if (mine !== session.generation) {
      if (reused) requestStop(reused.module);
      return;
    }
    r.phase = virtualClock ? 'play' : 'seek';
    this.setState(virtualClock ? 'playing' : seekTo > 0 ? 'seeking' : 'loading');
    const spare = virtualClock || reused ? null : this.spares.take(part.name, key, from !== null);
    if (reused) {
      this.adoptWaiting(r, reused);
    } else if (spare?.left) {
      this.adoptWaiting(r, spare.holder);
    } else if (spare) {
      this.adopt(r, spare, seekTo);
    } else {
      const holder = {r};
      r.holder = holder;
      this.createInstance(holder, loaded, {
        canvas: this.screen.frameCanvas, target: r.target, hidden: !virtualClock && seekTo > 0, headless: virtualClock,
      });
      r.module = holder.module;
      loaded[0](r.module).catch((error) => mine === this.session.generation && this.fail(error));
    }
    this.spares.keepFor(index);
  }

  // The instance of run `previous` when another run of its part and data may restore a
  // snapshot into it: it waits, and no key has reached it. It is taken from `previous`, whose
  // end leaves it be.
  reusable(previous, name, key) {
    if (!previous || previous.stopped || previous.keysSent || previous.name !== name || previous.key !== key) return null;
    if (!previous.holder || !previous.module?.retraceWake || !previous.module.retraceRestore) return null;
    previous.module = null;
    return previous.holder;
  }

  // A part left for another (or for its start) keeps its instance as a spare, waiting where
  // it was, unless this run takes it over.
  leave(previous, reused) {
    if (reused || this.session.options.virtualClock) return;
    const holder = this.reusable(previous, previous?.name, previous?.key);
    if (holder) this.spares.keepLeft(previous.name, previous.key, holder);
  }

  // Run `r` goes on in an instance that waits, where the snapshot it restores makes it that
  // moment's program.
  adoptWaiting(r, holder) {
    holder.r = r;
    r.holder = holder;
    r.module = holder.module;
    r.module.retraceHidden = true;
    this.reachedTarget(r, true);
  }

  // Run `r` goes on in a spare, waiting at its first target (0) as a new instance would.
  adopt(r, spare, seekTo) {
    spare.holder.r = r;
    r.holder = spare.holder;
    r.module = spare.module;
    r.module.retraceHidden = seekTo > 0;
    if (r.target === 0) {
      this.reachedTarget(r);
    } else {
      r.module.retraceTarget = r.target;
      r.module.retraceWake();
    }
  }

  // A fresh instance whose callbacks go to the run `holder.r` (none yet for a spare, which
  // only notes that it waits).
  createInstance(holder, loaded, {canvas, target, hidden, headless}) {
    const name = holder.r?.name ?? holder.name;
    const current = () => holder.r && holder.r.generation === this.session.generation;
    const module = this.loader.moduleOptions(name, loaded, {canvas, target, hidden, headless}, {
      instantiateFailed: (error) => (holder.r ? current() && this.fail(error) : this.spares.failed(holder)),
      print: (line) => current() && this.view.showText(line),
      printErr: (line) => {
        if (current()) this.view.showText(line);
        console.warn(`${name}: ${line}`);
      },
      onRetraceFrame: (line) => holder.r && this.frameShown(holder.r, line),
      onRetraceWaiting: () => (holder.r ? this.reachedTarget(holder.r) : this.spares.waiting(holder)),
      onProgramExit: (status) => (holder.r ? this.partEnded(holder.r, status, readFrameLog(module)) : this.spares.failed(holder)),
      onAbort: (what) => (holder.r ? current() && this.fail(new Error(`${name} stopped: ${what}`)) : this.spares.failed(holder)),
    });
    holder.module = module;
    return module;
  }

  // Ends the instance on the canvas (its frames are not painted any more).
  stop() {
    const r = this.session.run;
    this.session.run = null;
    if (!r || r.stopped) return;
    r.stopped = true;
    if (!r.module) return;
    r.module.retraceHidden = true;
    requestStop(r.module);
  }

  frameShown(r, line) {
    if (r !== this.session.run) return;
    const [frame, retraceNumber, time, start, pixels, dac] = line.split('\t');
    r.shownRetrace = Number(retraceNumber);
    r.paintedAny = true;
    this.api.frame = {part: r.name, frame: Number(frame), retrace: r.shownRetrace, time_us: Number(time),
                      start: Number(start), pixels, dac, line};
    this.pacing.painted = r.shownRetrace;
    this.screen.paint();
    if (r.announce) {
      r.announce = false;
      this.view.arrived();
      this.api.dispatchEvent(new CustomEvent('seeked', {detail: {...this.api.frame, time: this.session.partTime()}}));
    }
    this.view.painted();
  }

  // A seek arrived where the run painted no new frame: the one on the canvas is still the
  // frame displayed (a seek within its span), or the snapshot's, or black.
  arriveUnpainted(r) {
    r.announce = false;
    if (r.paintedAny) {
      this.view.arrived();
    } else if (r.restored?.shown) {
      // Arrived where the snapshot's frame is still the one displayed.
      this.screen.putFrame(r.restored.shown.pixels);
      this.frameShown(r, r.restored.shown.line);
      this.view.arrived();
    } else {
      // Arrived where the part has shown nothing yet: the screen is black there.
      this.screen.clear();
      this.api.frame = null;
      this.view.refresh();
    }
    const time = this.session.partTime();
    this.api.dispatchEvent(new CustomEvent('seeked', {detail: this.api.frame ? {...this.api.frame, time}
                                                                            : {part: r.name, line: null, time}}));
  }

  // The program waits at its target: a seek has arrived, a step is done, or playing it
  // waits for the next refresh.
  // `begun`: the instance has been waiting for a while (one taken over), so that it may be
  // restored and woken at once.
  reachedTarget(r, begun = false) {
    if (r.stopped) {
      // Stopped while it was being created: end it now that it can hear.
      setTimeout(() => {
        r.module._retrace_request_stop();
        r.module.retraceWake?.();
      });
      return;
    }
    if (r !== this.session.run) return;
    // Woken where a seek arrived, it painted no new frame by its next wait: the one on the
    // canvas is the frame of that moment (a seek within its span).
    if (r.announce && r.paintedAny && r.phase !== 'seek') this.arriveUnpainted(r);
    // The moment the program waits at, and which wait this is: a snapshot is of this one.
    const wait = {ticks: Math.floor(r.module.retraceTarget), number: ++r.waits};
    this.measureStretch(r, wait);
    if (r.phase === 'seek' && (r.restoreFrom || r.target < r.seekTo)) {
      if (begun) this.replayOn(r, wait, true);
      else nextTask(() => this.replayOn(r, wait));  // once the wait has begun
      return;
    }
    if (!this.session.options.virtualClock) nextTask(() => this.keepSnapshot(r, wait));
    if (r.phase === 'seek') {
      r.module.retraceHidden = false;
      r.phase = r.playAfter ? 'play' : 'pause';
      r.wakeWanted = true;  // paints the frame at the moment sought, at the next refresh
      r.announce = true;
      this.pacing.reset();
      this.setState(r.playAfter ? 'playing' : 'paused');
    } else if (this.session.state === 'loading') {
      this.setState(r.phase === 'play' ? 'playing' : 'paused');
    }
  }

  // A replay toward its moment, at one of its stops: the instance becomes the snapshot's
  // program, or leaves one, and goes on to the next stop.
  replayOn(r, wait, begun = false) {
    const module = r.module;
    if (r !== this.session.run || r.stopped || !module.retraceWake || wait.number !== r.waits) return;
    if (r.restoreFrom) {
      const from = r.restoreFrom;
      r.restoreFrom = null;
      module.retraceRestore(from.state);
      r.restored = from;
      r.target = from.ticks;
    } else {
      this.keepSnapshot(r, wait);
    }
    r.stretch = {from: r.target, at: performance.now()};
    r.target = this.snapshots.nextStop(r.key, r.target, r.seekTo);
    module.retraceTarget = r.target;
    // The replay goes on in a task of its own (a snapshot's copy, or a fresh instance's
    // start, and a slice of the program together would make a long one), or at once after
    // a restore into an instance that was waiting already.
    if (begun && r.restored) {
      module.retraceWake();
      return;
    }
    const number = r.waits;
    nextTask(() => {
      if (r === this.session.run && !r.stopped && number === r.waits) module.retraceWake?.();
    });
  }

  // What a replay's stretch cost this thread, for the spacing of the part's snapshots.
  measureStretch(r, wait) {
    if (!r.stretch) return;
    this.snapshots.costs.note('viewer', r.key, wait.ticks - r.stretch.from, performance.now() - r.stretch.at);
    r.stretch = null;
    this.maker?.costsChanged();
  }

  keepSnapshot(r, wait) {
    this.snapshots.keep(r, wait, this.ownData.key(r.name), () => (
      r.paintedAny && r === this.session.run && this.api.frame
        ? {line: this.api.frame.line, pixels: this.screen.frameImage()}
        : r.restored && !r.paintedAny ? r.restored.shown : null));
  }

  partEnded(r, status, frameLog) {
    const {session, api} = this;
    if (r.generation !== session.generation || r.stopped) return;
    r.stopped = true;
    session.run = null;
    api.exitStatus = status;
    api.exitStatuses[r.name] = status;
    if (frameLog !== null) {
      api.frameLog = frameLog;
      api.frameLogs[r.name] = frameLog;
    }
    api.dispatchEvent(new CustomEvent('partend', {detail: {part: r.name, status}}));
    if (r.index + 1 < session.parts.length) {
      this.start(r.index + 1, 0, r.phase !== 'pause');
      return;
    }
    api.program = null;
    this.setState('done');
    this.view.partChanged();
    this.view.setStatus(`The show ended${status ? ` (exit status ${status})` : ''}.`);
    api.dispatchEvent(new CustomEvent('end', {detail: {status}}));
  }

  fail(error) {
    this.stop();
    this.api.error = error.message;
    this.view.setStatus(error.message);
    this.setState('error');
    console.error(error);
  }
}
