// The display's refreshes: each one moves a playing run's target on by the refreshes since
// the last (pacing.js) times the speed, wakes the program to paint, and counts what the
// refresh showed.
import {kTicksPerMs} from './timing.js';

export class RefreshLoop {
  // afterRefresh(): the time display follows.
  constructor({session, pacing, runner, api, clips, afterRefresh}) {
    Object.assign(this, {session, pacing, runner, api, clips, afterRefresh});
    this.onFrame = this.onFrame.bind(this);
  }

  start() { requestAnimationFrame(this.onFrame); }

  onFrame(ts) {
    requestAnimationFrame(this.onFrame);
    const {pacing} = this;
    const r = this.session.run;
    const steps = pacing.advance(ts);
    if (!r || !r.module || r.stopped) return;
    if (r.phase === 'play' && Number.isFinite(r.target) && steps > 0) {
      // A clip is recorded in real time: at the show's own speed, whatever the player's.
      const speed = this.clips.recording() ? 1 : this.session.speed;
      r.target += steps * pacing.period * kTicksPerMs * speed;
      r.module.retraceTarget = Math.floor(r.target);
      r.wakeWanted = true;
    }
    const before = pacing.painted;
    if (r.wakeWanted && r.module.retraceWake) {
      r.wakeWanted = false;
      r.module.retraceWake();
      if (r.announce && !r.paintedAny && r === this.session.run) this.runner.arriveUnpainted(r);
    }
    // What this refresh shows, counted while playing: a frame shown twice or frames skipped.
    if (r.phase === 'play' && steps > 0 && before > 0 && pacing.count(before)) {
      this.api.dispatchEvent(new CustomEvent('refresh', {detail: {ts, retrace: pacing.painted}}));
    }
    this.afterRefresh();
  }
}
