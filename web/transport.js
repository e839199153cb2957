// The player's operations: play, pause, seek, step, skip and restart, the speed, and a key
// for the program. A seek is exact: forward in the same instance while no key has reached
// it, else a fresh instance replayed to the moment (run.js); it lands on the frame displayed
// at that moment, and stays there while paused.
import {compositionTicks, kCompositionDelay, kTicksPerFrame, kTicksPerSecond} from './timing.js';

// The speeds, as video players and emulators have them: the frames stay the same frames,
// only their pacing changes.
export const kSpeeds = [0.25, 0.5, 1, 2, 4];

export class Transport {
  // view: {leaveIntro(), paused()}: the first screen goes at any operation; a pause sets
  // the address.
  constructor({session, runner, snapshots, pacing, view}) {
    Object.assign(this, {session, runner, snapshots, pacing, view});
  }

  get run() { return this.session.run; }

  playPart(name) {
    const {parts} = this.session;
    const index = typeof name === 'number' ? name : parts.findIndex((p) => p.name === name);
    if (index < 0 || index >= parts.length) {
      this.runner.fail(new Error(`no program named "${name}"`));
      return;
    }
    this.view.leaveIntro();
    this.runner.start(index, 0, true);
  }

  resume() {
    const run = this.run;
    this.view.leaveIntro();
    if (!run) {
      this.runner.start(0, 0, true);
      return;
    }
    if (run.phase === 'seek' || run.phase === 'load') {
      run.playAfter = true;
      return;
    }
    if (run.phase !== 'play') {
      run.phase = 'play';
      this.pacing.reset();
      this.runner.setState('playing');
    }
  }

  pause() {
    const run = this.run;
    if (!run) return;
    if (run.phase === 'seek' || run.phase === 'load') {
      run.playAfter = false;
      return;
    }
    if (!Number.isFinite(run.target)) return;  // the virtual clock runs to the end
    run.phase = 'pause';
    this.runner.setState('paused');
    this.view.paused();
  }

  togglePlay() {
    if (this.session.playing()) this.pause();
    else this.resume();
  }

  seekPart(index, seconds, playAfter) {
    this.view.leaveIntro();
    const part = this.session.parts[index];
    const t = Math.max(0, Math.min(seconds, part.length ?? Infinity));
    const ticks = Math.round(t * kTicksPerSecond);
    const r = this.run;
    // Forward in the same instance, unless a snapshot lies nearer the moment.
    if (r && r.index === index && r.module && r.phase !== 'load' && r.phase !== 'seek' && !r.keysSent &&
        Number.isFinite(r.target) && ticks >= r.target && (this.snapshots.before(r.key, ticks)?.ticks ?? 0) <= r.target) {
      r.phase = 'seek';
      r.seekTo = ticks;
      r.playAfter = playAfter;
      r.target = ticks;
      r.module.retraceTarget = ticks;
      r.module.retraceHidden = true;
      r.wakeWanted = true;
      this.runner.setState('seeking');
      return;
    }
    this.runner.start(index, t, playAfter);
  }

  seekShow(seconds) {
    if (!this.session.parts.length || !Number.isFinite(seconds)) return;
    const {index, time} = this.session.partAt(seconds);
    this.seekPart(index, time, this.run ? this.session.playing() : false);
  }

  // To that fraction of the show (the keys 0 to 9).
  seekToFraction(fraction) {
    if (!this.session.parts.length) return;
    this.seekShow(this.session.showLength() * fraction);
  }

  // The show's last frame, standing: playing on would end the show at once.
  toEnd() {
    const {parts} = this.session;
    if (!parts.length) return;
    const last = parts.length - 1;
    const part = parts[last];
    const end = part.length === null ? part.span
      : (Math.round(part.length * kTicksPerSecond) - kTicksPerFrame + kCompositionDelay) / kTicksPerSecond;
    this.seekPart(last, end, false);
  }

  // One speed slower (-1) or faster (+1); says which.
  changeSpeed(direction) {
    const {session} = this;
    const at = kSpeeds.indexOf(session.speed);
    session.speed = kSpeeds[Math.max(0, Math.min(kSpeeds.length - 1, (at < 0 ? 2 : at) + direction))];
    this.view.speedChanged();
  }

  seekBy(seconds) {
    if (!this.run) {
      this.seekShow(Math.max(0, seconds));
      return;
    }
    this.seekShow(this.session.showTime() + seconds);
  }

  skipPart(direction) {
    const index = this.session.currentIndex() + direction;
    if (index < 0) {
      this.restartPart();
      return;
    }
    if (index >= this.session.parts.length) {
      // After the last part: the credits wait for a key, the one a phone has not got.
      if (this.session.parts[index - 1].length === null) this.pressKey(' ');
      return;
    }
    this.view.leaveIntro();
    this.runner.start(index, 0, this.run ? this.session.playing() : true);
  }

  restartPart() {
    this.view.leaveIntro();
    this.runner.start(this.session.currentIndex(), 0, this.run ? this.session.playing() : true);
  }

  // One frame on or back, paused. On is the next retrace's composition after the moment
  // held (the frame shown may be older: the moment after a seek lies anywhere in a frame's
  // span); back is a seek to the frame before the one shown.
  stepFrame(direction) {
    const r = this.run;
    if (!r || !r.module || r.phase === 'load' || r.phase === 'seek' || !Number.isFinite(r.target)) return;
    if (r.phase === 'play') this.pause();
    if (direction > 0) {
      const held = Math.floor(r.target);
      const composedLast = Math.floor((held - kCompositionDelay) / kTicksPerFrame);
      const next = compositionTicks(Math.max(r.paintedAny ? r.shownRetrace : -1, composedLast) + 1);
      r.target = Math.max(r.target, next);
      r.module.retraceTarget = r.target;
      r.wakeWanted = true;
    } else if (r.shownRetrace > 1) {
      this.seekPart(r.index, compositionTicks(r.shownRetrace - 1) / kTicksPerSecond, false);
    }
  }

  // A key for the program from the page (a tap on the picture).
  pressKey(character) {
    const r = this.run;
    if (!r || !r.module || typeof r.module._retrace_press_key !== 'function') return;
    r.keysSent = true;
    r.module._retrace_press_key(character.charCodeAt(0));
  }
}
