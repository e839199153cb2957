// What the page plays: its options, the parts, and the instance on the canvas (the run, see
// run.js), with the times and states read from them. Pure (tested in tests/web/unit/).
import {compositionTicks, kTicksPerSecond, partAt, showLength} from './timing.js';

// Query options: ?program=NAME plays that part alone; &clock=virtual runs as fast as the
// browser allows; &keys=MS,MS presses the space key at those times (ms from each part's start).
export function optionsOf(search) {
  const query = new URLSearchParams(search);
  return {virtualClock: query.get('clock') === 'virtual', keyTimes: query.get('keys'),
          onlyProgram: query.get('program')};
}

export class Session {
  constructor(options) {
    this.options = options;
    this.state = 'idle';  // idle, loading, seeking, playing, paused, done, error
    this.manifest = null;
    this.parts = [];      // [{name, title, length, span, start}] in the order they play
    this.run = null;      // the part instance on the canvas
    this.generation = 0;  // counts starts, so that an older instance never takes over the page
    this.speed = 1;       // display time per real time (transport.js's kSpeeds)
  }

  currentIndex() { return this.run ? this.run.index : 0; }

  // Whether the show plays, or will once its seek or load is done.
  playing() {
    const run = this.run;
    return run ? (run.phase === 'play' || ((run.phase === 'seek' || run.phase === 'load') && run.playAfter))
               : false;
  }

  partTime() {
    const run = this.run;
    if (!run) return 0;
    if (run.phase === 'seek') return run.seekTo / kTicksPerSecond;
    if (Number.isFinite(run.target)) return run.target / kTicksPerSecond;
    return run.shownRetrace > 0 ? compositionTicks(run.shownRetrace) / kTicksPerSecond : 0;
  }

  showTime() {
    const run = this.run;
    if (!run) return this.state === 'done' ? this.showLength() : 0;
    return this.parts[run.index].start + Math.min(this.partTime(), this.parts[run.index].span);
  }

  showLength() { return showLength(this.parts); }
  partAt(seconds) { return partAt(this.parts, seconds); }
}
