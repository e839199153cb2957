// What replaying a part costs, and so how far apart its snapshots may lie. A seek replays on
// the viewer's thread, but the snapshot maker, which chooses where the snapshots lie, runs on
// a thread of its own, and the two may differ in speed (a phone's cores do; so do a page's
// thread and its worker under the developer tools' CPU slowdown). So both are measured: the
// maker's cost of each part as it goes through it, and how many times slower the viewer's
// thread is, from the stretches both replay. Until they have, the viewer's is taken to be
// kAssumedSlowdown times slower: the parts gone through before are spaced for a slow phone
// (a part found dearer still is gone through again, never one found cheaper).
// A part's snapshots lie as far apart as kReplayBudgetMs of the viewer's replay goes.
// Pure (tested in tests/web/unit/).
import {kTicksPerSecond} from './timing.js';

// The budget leaves a seek's 100 ms room for the restore, the frame it paints and the page.
export const kReplayBudgetMs = 30;
const kSpacingTicks = [0.25 * kTicksPerSecond, 10 * kTicksPerSecond];
// Until the viewer's thread has been measured beside the maker's: a slow phone's page thread,
// busy with the page too, is taken to be this many times slower than the worker.
export const kAssumedSlowdown = 4;
// A stretch shorter than this says more of the timer than of the program.
const kShortestStretchMs = 4;

// The spacing of a part's snapshots, in ticks, when replaying it costs `msPerTick` there.
export function spacingFor(msPerTick) {
  return Math.round(Math.min(kSpacingTicks[1], Math.max(kSpacingTicks[0], kReplayBudgetMs / msPerTick)));
}

export class ReplayCosts {
  constructor() {
    this.maker = new Map();   // key -> ms a tick on the maker's thread
    this.viewer = new Map();  // key -> ms a tick on the viewer's thread
  }

  // A stretch of `ticks` replayed in `ms` on `thread` ('maker' or 'viewer'): the maker's
  // latest measure stands; of the viewer's, whose stretches share the thread with the page's
  // other work, the cheapest, which says how fast the thread is (the budget leaves room for
  // the rest).
  note(thread, key, ticks, ms) {
    if (!(ticks > 0) || !(ms >= kShortestStretchMs)) return;
    const cost = ms / ticks;
    const costs = this[thread];
    costs.set(key, thread === 'viewer' ? Math.min(cost, costs.get(key) ?? Infinity) : cost);
  }

  // How many times slower the viewer's thread replays than the maker's (never faster): the
  // median of what the parts measured on both show, else kAssumedSlowdown.
  slowdown() {
    const ratios = [...this.viewer.keys()].filter((k) => this.maker.has(k))
      .map((k) => this.viewer.get(k) / this.maker.get(k)).sort((a, b) => a - b);
    return ratios.length ? Math.max(1, ratios[(ratios.length - 1) >> 1]) : kAssumedSlowdown;
  }

  // How many times slower the viewer's thread replays part-and-data `key`: as measured on
  // both for it (a part may cost the page's thread more than its like), else slowdown().
  slowdownFor(key) {
    if (this.viewer.has(key) && this.maker.has(key)) return Math.max(1, this.viewer.get(key) / this.maker.get(key));
    return this.slowdown();
  }

  // The viewer's cost of replaying `key`, as measured there or as the maker's scaled; null
  // while neither has measured it.
  viewerCost(key) {
    const maker = this.maker.has(key) ? this.maker.get(key) * this.slowdown() : 0;
    const cost = Math.max(maker, this.viewer.get(key) ?? 0);
    return cost > 0 ? cost : null;
  }

  // The ticks between two snapshots of `key`, or `fallback` while its cost is unknown.
  spacing(key, fallback) {
    const cost = this.viewerCost(key);
    return cost === null ? fallback : spacingFor(cost);
  }

  // A part's data changed: what its program cost is measured again.
  forget(name) {
    for (const costs of [this.maker, this.viewer]) for (const key of [...costs.keys()]) if (key.startsWith(`${name}:`)) costs.delete(key);
  }
}
