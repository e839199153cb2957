// The snapshots a seek resumes from: for each part (and the data it plays), the whole state of
// its program at moments a few seconds apart, each taken while the program waited at a target
// (host/web/retrace_library.js makes and restores them). A seek restores the latest one at or
// before its moment in a fresh instance and replays only the rest. How far apart they lie
// follows what replaying the part costs: a part that takes longer to compute is kept more often.
'use strict';

window.RetraceSnapshots = (() => {
  class Store {
    constructor(everyTicks) {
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

    // Every snapshot of a part, whatever data it played (its data changed).
    forget(name) {
      for (const key of [...this.lists.keys()]) if (key.startsWith(`${name}:`)) this.lists.delete(key);
      for (const key of [...this.complete]) if (key.startsWith(`${name}:`)) this.complete.delete(key);
      for (const key of [...this.spacings.keys()]) if (key.startsWith(`${name}:`)) this.spacings.delete(key);
    }

    count(key) { return this.lists.get(key)?.length ?? 0; }
  }

  return {Store};
})();
