// The snapshot maker's own thread (a module worker; snapshot-maker.js is its page side): it
// runs a part's program unseen, from its start or from the snapshot it is given, to the part's
// end, and at stops as far apart as the viewer's thread replays in its budget (replay-cost.js)
// it takes a snapshot and hands it to the page without copying (its buffers are transferred).
// The page's thread only keeps them. No key reaches this instance, so its run is always the
// part's own.
//
// In:  {make: {id, name, key, script, wasm, data, own, keyTimes, end, from, spacing, slowdown}}: a
//      part to go through (script: the program's classic script; wasm: its compiled code;
//      data: its package; own: your file in place of the part's; from: {ticks, state} or null;
//      slowdown: how many times slower the viewer's thread is); {slowdown}: a new measure of
//      it; {taken: id}: the page has taken a snapshot of job `id` in; {stop: true}: leave it.
//      No more than kMostHanded snapshots are on their way at once: a page whose thread is busy
//      (replaying a seek, on a slow phone) is not flooded, and the worker waits for it.
// Out: {job, snapshot: {key, ticks, state}, stretch: {ticks, ms}}: the stretch before it took
//      `ms`; {ended: {key, complete}}.
//      A snapshot's state holds only the memory pages that changed since the job's last one
//      (changedPages()), so that the page neither receives nor compares again the pages it has.
import {Loader, nextTask, requestStop} from './loader.js';
import {spacingFor} from './replay-cost.js';
import {changedPages} from './snapshots.js';

// How much farther apart than the last two a part's next snapshots may lie.
const kMostGrowth = 1.5;

// The programs' scripts are classic scripts that define RetraceProgram: each is run once, in
// a function of its own, and gives that factory.
const factories = new Map();
function factoryOf(script) {
  if (!factories.has(script)) {
    const loading = (async () => {
      const response = await fetch(script);
      if (!response.ok) throw new Error(`cannot load ${script} (${response.status})`);
      return new Function(`${await response.text()}\nreturn RetraceProgram;`)();
    })();
    loading.catch(() => factories.delete(script));
    factories.set(script, loading);
  }
  return factories.get(script);
}

let scout = null;

// The instances of the parts gone through, one for each part and data, left waiting between
// jobs: a job of the same part restores its snapshot, or the part's start (a snapshot of its
// first wait), into it instead of starting another program, so that no instance is left for
// the garbage collector with each job.
const instances = new Map();  // key -> {name, module, job, start, waiting}

self.onmessage = ({data}) => {
  if (data.make) make(data.make);
  else if (data.stop) stop();
  else if (data.slowdown && scout) scout.slowdown = data.slowdown;
  else if (data.taken && scout?.id === data.taken) taken(scout);
};

const kMostHanded = 2;

// Ends the instances of part `name` that play other data than `key`.
function endOthers(name, key) {
  for (const [other, instance] of instances) {
    if (instance.name !== name || other === key) continue;
    instances.delete(other);
    instance.job = null;
    requestStop(instance.module);
  }
}

async function make(job) {
  stop();
  const s = {...job, module: null, target: 0, waits: 0, stopped: false, restoreFrom: job.from, stretch: null, last: null,
             sent: null, handed: 0, held: null};
  scout = s;
  endOthers(job.name, job.key);
  const kept = instances.get(job.key);
  if (kept?.waiting && (job.from || kept.start)) {
    kept.job = s;
    s.module = kept.module;
    s.restoreFrom = job.from ?? kept.start;
    const wait = {ticks: Math.floor(kept.module.retraceTarget), number: ++s.waits};
    nextTask(() => atStop(s, wait));
    return;
  }
  let factory;
  try {
    factory = await factoryOf(job.script);
  } catch {
    ended(s, false);
    return;
  }
  if (scout !== s) return;
  const instance = {name: job.name, module: null, job: s, start: null, waiting: false};
  const gone = (complete) => {
    if (instances.get(job.key) === instance) instances.delete(job.key);
    if (instance.job) ended(instance.job, complete);
  };
  const loader = new Loader({options: {keyTimes: job.keyTimes}}, {get: () => job.own});
  const module = loader.moduleOptions(job.name, [factory, job.wasm, job.data], {canvas: null, target: 0, hidden: true, headless: false}, {
    instantiateFailed: () => gone(false),
    print: () => {},
    printErr: () => {},
    onRetraceFrame: () => {},
    onRetraceWaiting: () => {
      if (instances.get(job.key) !== instance) {
        nextTask(() => requestStop(module));  // given up before it could hear it
        return;
      }
      instance.waiting = true;
      const j = instance.job;
      if (!instance.start) {
        // Its first wait: the part's start, for the jobs after this one.
        nextTask(() => {
          if (!instance.start && instance.waiting) instance.start = {ticks: 0, state: module.retraceSnapshot()};
        });
      }
      if (!j || j.stopped) return;  // left waiting for the part's next job
      const wait = {ticks: Math.floor(module.retraceTarget), number: ++j.waits};
      nextTask(() => atStop(j, wait));
    },
    onProgramExit: () => gone(true),
    onAbort: () => gone(false),
  });
  instance.module = module;
  s.module = module;
  const busy = instances.get(job.key);  // one still running to its next stop: it ends there
  if (busy) {
    busy.job = null;
    requestStop(busy.module);
  }
  instances.set(job.key, instance);
  factory(module).catch(() => gone(false));
}

// At one of its stops: it becomes the snapshot it was given, or hands one over, and goes on.
function atStop(s, wait) {
  const module = s.module;
  if (s !== scout || s.stopped || !module.retraceWake || wait.number !== s.waits) return;
  // What the last stretch cost sets how far apart the part's snapshots lie; they draw apart
  // only step by step, since a stretch that was cheap may be followed by a dear one.
  if (s.stretch && wait.ticks > s.stretch.from) {
    s.last = {ticks: wait.ticks - s.stretch.from, ms: performance.now() - s.stretch.at};
    s.spacing = Math.min(spacingFor(s.slowdown * s.last.ms / s.last.ticks), Math.round(s.spacing * kMostGrowth));
  }
  if (s.restoreFrom) {
    module.retraceRestore(s.restoreFrom.state);
    s.target = s.restoreFrom.ticks;
    s.restoreFrom = null;
  } else if (wait.ticks > 0) {
    const state = module.retraceSnapshot();
    const [handed, buffers] = changedPages(s.sent, state);
    s.sent = state;
    self.postMessage({job: s.id, snapshot: {key: s.key, ticks: wait.ticks, state: handed}, stretch: s.last}, buffers);
    ++s.handed;
  }
  if (s.target >= s.end) {
    ended(s, true);
    return;
  }
  const from = s.target;
  s.target = Math.min(s.end, s.target + s.spacing);
  module.retraceTarget = s.target;
  const number = s.waits;
  s.held = () => {
    s.held = null;
    s.stretch = {from, at: performance.now()};
    if (s !== scout || s.stopped || number !== s.waits || !module.retraceWake) return;
    const instance = instances.get(s.key);
    if (instance?.module === module) instance.waiting = false;
    module.retraceWake();
  };
  if (s.handed < kMostHanded) nextTask(() => s.held?.());
}

// The page took a snapshot in: the run goes on if it waited for that.
function taken(s) {
  --s.handed;
  if (s.handed < kMostHanded && s.held) nextTask(() => s.held?.());
}

function ended(s, complete) {
  if (s !== scout) return;
  stop();
  self.postMessage({ended: {key: s.key, complete}});
}

// Leaves the job; its instance stays, waiting where it is (a running one at its next stop),
// for the part's next job.
function stop() {
  const s = scout;
  scout = null;
  if (!s) return;
  s.stopped = true;
}
