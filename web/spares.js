// Spare instances: a fresh instance of each part (the one on the canvas and the next one
// first), started while the page is idle and left waiting, hidden, at their first target, so
// that a seek or the next part takes one at once instead of waiting for a program to start.
// A spare is of the data its part plays (a stale one is ended), and any key the programs hear
// ends them all (it would reach them too, and their runs would no longer be the parts' own);
// they are started again once the page is idle.
//
// A part left for another keeps its instance too, waiting where it was (a `left` spare): a
// seek back into it restores a snapshot there instead of starting a program. Only so many are
// kept, the oldest ending first.
import {requestStop} from './loader.js';

const kIdleTimeoutMs = 2000;
const kMostLeft = 4;

export class Spares {
  // make(holder, loaded): a fresh instance of part holder.name, whose callbacks see
  // holder.r (the run that takes it; null while it is spare).
  constructor({session, loader, ownData, make}) {
    Object.assign(this, {session, loader, ownData, make});
    this.list = [];  // [{name, key, holder, module, waiting, left}]
    this.wanted = [];
    this.timer = null;
    this.listening = false;
  }

  // Spares of every part, of part `index` and the one after it first.
  keepFor(index) {
    const {parts, options} = this.session;
    if (options.virtualClock) return;
    const first = [index, index + 1].filter((i) => i < parts.length);
    this.wanted = [...first, ...[...parts.keys()].filter((i) => !first.includes(i))].map((i) => parts[i].name);
    for (const spare of this.list.filter((s) => !s.left && !this.wanted.includes(s.name))) this.drop(spare);
    this.schedule();
  }

  schedule() {
    if (this.timer !== null) return;
    const whenIdle = window.requestIdleCallback ?? ((work) => setTimeout(work, 200));
    this.timer = whenIdle(() => {
      this.timer = null;
      this.makeNext();
    }, {timeout: kIdleTimeoutMs});
  }

  // Starts one missing spare; the next is started once it waits.
  async makeNext() {
    for (const spare of this.list.filter((s) => s.key !== this.ownData.key(s.name))) this.drop(spare);
    const name = this.wanted.find((n) => !this.list.some((s) => s.name === n && !s.left));
    if (!name) return;
    let loaded;
    try {
      loaded = await this.loader.load(name);
    } catch {
      return;  // a run of the part will say what failed
    }
    if (!this.wanted.includes(name) || this.list.some((s) => s.name === name && !s.left)) return;
    this.listenForKeys();
    const holder = {r: null, name};
    const spare = {name, key: this.ownData.key(name), holder, module: null, waiting: false};
    holder.spare = spare;
    this.list.push(spare);
    spare.module = this.make(holder, loaded);
    loaded[0](spare.module).catch(() => this.failed(holder));
  }

  waiting(holder) {
    if (holder.dropped) {
      requestStop(holder.module);  // it can hear a stop only now that it waits
      return;
    }
    if (!holder.spare || holder.spare.waiting) return;
    holder.spare.waiting = true;
    this.schedule();
  }

  failed(holder) {
    if (holder.spare) this.list = this.list.filter((s) => s !== holder.spare);
    holder.spare = null;
  }

  // The instance of a part left (in `holder`, waiting where it was, no key heard): kept for a
  // seek back into the part, in place of an older one.
  keepLeft(name, key, holder) {
    for (const spare of this.list.filter((s) => s.left && s.name === name)) this.drop(spare);
    const spare = {name, key, holder, module: holder.module, waiting: true, left: true};
    holder.r = null;
    holder.spare = spare;
    this.list.push(spare);
    const left = this.list.filter((s) => s.left);
    for (const old of left.slice(0, Math.max(0, left.length - kMostLeft))) this.drop(old);
    this.listenForKeys();
  }

  // A spare of part `name` with data `key`, waiting at its first target, or null; when the
  // run restores a snapshot (`restoring`), one waiting anywhere in the part, a left one first.
  take(name, key, restoring = false) {
    const usable = (s) => s.name === name && s.key === key && s.waiting;
    const spare = (restoring ? this.list.find((s) => usable(s) && s.left) : null) ?? this.list.find((s) => usable(s) && !s.left);
    if (!spare) return null;
    this.list = this.list.filter((s) => s !== spare);
    spare.holder.spare = null;
    return spare;
  }

  drop(spare) {
    this.list = this.list.filter((s) => s !== spare);
    spare.holder.spare = null;
    spare.holder.dropped = true;
    requestStop(spare.module);
  }

  listenForKeys() {
    if (this.listening) return;
    this.listening = true;
    // Where the programs listen (the window, capturing), after the player's own keys.
    window.addEventListener('keydown', () => {
      if (!this.list.length) return;
      for (const spare of [...this.list]) this.drop(spare);
      this.schedule();
    }, true);
  }
}
