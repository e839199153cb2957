// Pacing: one step of the target per display refresh. The refresh period is measured from
// requestAnimationFrame's timestamps; each refresh moves emulated time on by exactly that
// period (a refresh that was missed counts), so the show runs at the speed of the real clock
// and a refresh never sees the timestamps' jitter. A gap of more than a second (the page was
// covered, suspended or stalled) is not made up: the show goes on from where it was, neither
// crawling nor racing to catch up. Pure (tested in tests/web/unit/).

// Refreshes further apart than this are a gap the show does not make up.
export const kLongGapMs = 1000;

export class Pacing {
  constructor() {
    this.period = 1000 / 60;
    this.lastTs = null;
    this.refreshes = 0;
    this.painted = 0;  // the retrace of the last painted frame
    this.repeats = 0;
    this.skips = 0;
    this.settle = 0;
  }

  reset() {
    this.lastTs = null;
    this.refreshes = 0;
    this.repeats = 0;
    this.skips = 0;
    this.settle = 2;  // the first refreshes after a start carry the start's own work
  }

  // How many refresh periods passed since the last one.
  advance(ts) {
    if (this.lastTs === null) {
      this.lastTs = ts;
      return 0;
    }
    const delta = ts - this.lastTs;
    this.lastTs = ts;
    if (!(delta > 0) || delta > kLongGapMs) return 0;
    const periods = Math.max(1, Math.round(delta / this.period));
    if (periods <= 2) this.period += (delta / periods - this.period) * 0.02;
    return periods;
  }

  // Counts what a refresh that played showed since the retrace `before`: a frame shown
  // twice or frames skipped. False while the start's refreshes settle (nothing counted).
  count(before) {
    if (!(this.settle === 0 || --this.settle < 0)) return false;
    ++this.refreshes;
    const moved = this.painted - before;
    if (moved === 0) ++this.repeats;
    else if (moved > 1) this.skips += moved - 1;
    return true;
  }
}
