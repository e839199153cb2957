// The snapshots a seek resumes from: for each part (and the data it plays), the whole state of
// its program at moments a few seconds apart, each taken while the program waited at a target
// (host/web/retrace_library.js makes and restores them). A seek restores the latest one at or
// before its moment in a fresh instance and replays only the rest.
'use strict';

window.RetraceSnapshots = (() => {
  class Store {
    constructor(everyTicks) {
      this.everyTicks = everyTicks;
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

    // Whether a snapshot at `ticks` is worth keeping: none lies within the spacing before it.
    wants(key, ticks) {
      if (ticks < this.everyTicks) return false;
      const last = this.before(key, ticks);
      return ticks - (last?.ticks ?? 0) >= this.everyTicks;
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
    }

    count(key) { return this.lists.get(key)?.length ?? 0; }
  }

  return {Store};
})();
