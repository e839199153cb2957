// The snapshots a seek resumes from: for each part (and the data it plays), the whole state of
// its program at moments a few seconds apart, each taken while the program waited at a target
// (host/web/retrace_library.js makes and restores them). A seek restores the latest one at or
// before its moment in a fresh instance and replays only the rest. How far apart they lie
// follows what replaying the part costs: a part that takes longer to compute is kept more often.
// Pure (tested in tests/web/unit/).
import {kTicksPerSecond} from './timing.js';

// 2 s apart until the cost of replaying a part is known, then as far apart as
// kReplayBudgetMs of replay goes, within kSpacingTicks.
export const kSnapshotTicks = 2 * kTicksPerSecond;
const kReplayBudgetMs = 35;
const kSpacingTicks = [1.5 * kTicksPerSecond, 10 * kTicksPerSecond];

// The spacing of a part's snapshots, in ticks, when replaying it costs `msPerTick`.
export function spacingFor(msPerTick) {
  return Math.round(Math.min(kSpacingTicks[1], Math.max(kSpacingTicks[0], kReplayBudgetMs / msPerTick)));
}

export class Store {
  constructor(everyTicks = kSnapshotTicks) {
    this.everyTicks = everyTicks;  // until a part's cost is known
    this.spacings = new Map();  // key -> ticks between snapshots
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

  spacing(key) { return this.spacings.get(key) ?? this.everyTicks; }
  setSpacing(key, ticks) { this.spacings.set(key, ticks); }

  // The next moment, after `ticks`, at which a replay waits so that a snapshot can be taken.
  nextStop(key, ticks, seekTo) { return Math.min(seekTo, ticks + this.spacing(key)); }

  // Whether a snapshot at `ticks` is worth keeping: none lies within the spacing before it.
  wants(key, ticks) {
    const spacing = this.spacing(key);
    if (ticks < spacing) return false;
    const last = this.before(key, ticks);
    return ticks - (last?.ticks ?? 0) >= spacing;
  }

  add(key, snapshot) {
    if (!this.lists.has(key)) this.lists.set(key, []);
    const list = this.lists.get(key);
    const at = list.findIndex((s) => s.ticks > snapshot.ticks);
    list.splice(at < 0 ? list.length : at, 0, snapshot);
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
    for (const key of [...this.lists.keys()]) if (key.startsWith(`${name}:`)) this.lists.delete(key);
    for (const key of [...this.complete]) if (key.startsWith(`${name}:`)) this.complete.delete(key);
    for (const key of [...this.spacings.keys()]) if (key.startsWith(`${name}:`)) this.spacings.delete(key);
  }

  count(key) { return this.lists.get(key)?.length ?? 0; }
}
