// The page of the show: a player for the five programs in order, on one canvas.
//
// Every run in the page is exact: the program's clock (host/web/clock.h) follows the virtual
// clock's rules, and the page only says how far emulated time may go (the target). Playing,
// each display refresh moves the target on by the time since the last one and paints the
// frame the show displays at that moment; paused, the target stays; a seek starts a fresh
// instance of the part from the latest snapshot of its program before that moment
// (snapshots.js) and lets it run unseen the rest of the way.
//
// The address follows the show (#facets@40.5) and opening such an address starts there.
// A dropped model, picture or point list is converted in the page (converter.js) and plays
// in place of one of the show's own files, in every instance of that part from then on.
//
// Query options: ?program=NAME plays that part alone; &clock=virtual runs as fast as the
// browser allows; &keys=MS,MS presses the space key at those times (ms from each part's start).
'use strict';

(() => {
  // The display's timing, in dot-clock ticks.
  const kTicksPerSecond = 25175000;
  const kTicksPerMs = kTicksPerSecond / 1000;
  const kTicksPerFrame = 420000;
  const kCompositionDelay = 35 * 800;
  const compositionTicks = (retrace) => retrace * kTicksPerFrame + kCompositionDelay;
  // The credits run until a key; the seek bar gives them this much room.
  const kOpenEndedSeconds = 40;
  const kHideControlsMs = 2500;
  // Refreshes further apart than this are a gap the show does not make up (see pacing).
  const kLongGapMs = 1000;
  // A part's program is kept every few seconds of its run (2 s until the cost of replaying
  // it is known, then as far apart as kReplayBudgetMs of replay goes), so that a seek replays
  // only that much.
  const kSnapshotTicks = 2 * kTicksPerSecond;
  const kReplayBudgetMs = 35;
  const kSpacingTicks = [1.5 * kTicksPerSecond, 10 * kTicksPerSecond];
  // Two taps on the picture this close in time are a double tap.
  const kDoubleTapMs = 350;
  const kFrameLog = 'frames.log';

  const $ = (id) => document.getElementById(id);
  const player = $('player');
  const stage = $('stage');
  const canvas = $('screen');
  const statusLine = $('status');
  const textScreen = $('text');
  const partList = $('parts');
  const seekBar = $('seek');
  const marks = $('marks');
  const timeLabel = $('time');
  const playButton = $('play');
  const bigPlay = $('big-play');
  const toast = $('toast');
  const info = $('info');
  const help = $('help');
  const clipPanel = $('clip');
  const dataMessages = $('data-messages');
  const dropHint = $('drop-hint');
  const controls = $('controls');
  const topBar = $('top-bar');
  const seekPreview = $('seek-preview');

  // The programs paint their 320 x 240 frames here; the page's canvas, sized in device
  // pixels, shows it at a whole scale, so that every frame is exact at any pixel ratio.
  const frameCanvas = document.createElement('canvas');
  frameCanvas.width = 320;
  frameCanvas.height = 240;
  const frameContext = frameCanvas.getContext('2d', {alpha: false});
  const screenContext = canvas.getContext('2d', {alpha: false});
  function paintScreen() {
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(frameCanvas, 0, 0, canvas.width, canvas.height);
  }
  function clearScreen() {
    frameContext.fillStyle = '#000';
    frameContext.fillRect(0, 0, 320, 240);
    paintScreen();
  }

  const query = new URLSearchParams(location.search);
  const virtualClock = query.get('clock') === 'virtual';
  const keyTimes = query.get('keys');
  const onlyProgram = query.get('program');

  // The keys of the player: the native player's, and letters for what a browser keeps to itself
  // (F12, Alt+Enter) or a phone's keyboard lacks. Everything else goes to the program.
  const kKeys = [
    {keys: ['p', 'P', 'Pause'], label: 'P, Pause', what: 'pause and resume', run: () => togglePlay()},
    {keys: [','], label: ',', what: 'one frame back (pauses)', run: () => stepFrame(-1)},
    {keys: ['.'], label: '.', what: 'one frame forward (pauses)', run: () => stepFrame(1)},
    {keys: ['ArrowLeft'], label: '←', what: 'back 5 s', run: () => seekBy(-5)},
    {keys: ['ArrowRight'], label: '→', what: 'forward 5 s', run: () => seekBy(5)},
    {keys: ['ArrowDown'], label: '↓', what: 'back 60 s', run: () => seekBy(-60)},
    {keys: ['ArrowUp'], label: '↑', what: 'forward 60 s', run: () => seekBy(60)},
    {keys: ['PageUp', 'b', 'B'], label: 'Page Up, B', what: 'previous part', run: () => skipPart(-1)},
    {keys: ['PageDown', 'n', 'N'], label: 'Page Down, N', what: 'next part', run: () => skipPart(1)},
    {keys: ['Home', 'r', 'R'], label: 'Home, R', what: 'restart the part', run: () => restartPart()},
    {keys: ['F12', 's'], label: 'F12, S', what: 'screenshot, PNG 320 x 240', run: () => screenshot(false)},
    {keys: ['S'], label: 'Shift+S', what: 'screenshot at the displayed scale', run: () => screenshot(true)},
    {keys: ['i', 'I'], label: 'I', what: 'information (part, time, frame, refreshes)', run: () => toggleInfo()},
    {keys: ['F1', '?'], label: 'F1, ?', what: 'this help', run: () => toggleHelp()},
    {keys: ['Alt+Enter', 'f', 'F'], label: 'Alt+Enter, F', what: 'full screen', run: () => toggleFullscreen()},
  ];
  // The controls' pictures (24 x 24), drawn here so that no font is needed for them.
  const kIcons = {
    'prev': 'M6 5h2v14H6zM20 5v14L9 12z',
    'step-back': 'M4 5h2v14H4zM18 5v14L8 12zM20 5h2v14h-2z',
    'play': 'M7 4v16l13-8z',
    'pause': 'M6 4h4v16H6zM14 4h4v16h-4z',
    'step': 'M2 5h2v14H2zM6 5v14l10-7zM18 5h2v14h-2z',
    'next': 'M16 5h2v14h-2zM4 5v14l11-7z',
    'copy-link': 'M10.6 13.4a1 1 0 0 1 0-1.4l3.5-3.5a3 3 0 0 1 4.2 4.2l-2 2-1.4-1.4 2-2a1 1 0 0 0-1.4-1.4l-3.5 3.5a1 1 0 0 1-1.4 0zM13.4 10.6a1 1 0 0 1 0 1.4l-3.5 3.5a3 3 0 0 1-4.2-4.2l2-2 1.4 1.4-2 2a1 1 0 0 0 1.4 1.4l3.5-3.5a1 1 0 0 1 1.4 0z',
    'screenshot': 'M4 7h3l2-3h6l2 3h3v13H4zM12 9a4 4 0 1 0 0 8 4 4 0 0 0 0-8zm0 2a2 2 0 1 1 0 4 2 2 0 0 1 0-4z',
    'clip-open': 'M3 5h18v14H3zm2 2v2h2V7zm0 4v2h2v-2zm0 4v2h2v-2zM17 7v2h2V7zm0 4v2h2v-2zm0 4v2h2v-2zM9 8v8l6-4z',
    'help-open': 'M11 17h2v2h-2zM12 5a4 4 0 0 1 2 7.5c-.7.4-1 .9-1 1.5v1h-2v-1c0-1.4.7-2.4 2-3.2a2 2 0 1 0-3-1.8H8a4 4 0 0 1 4-4z',
    'fullscreen': 'M4 4h6v2H6v4H4zM14 4h6v6h-2V6h-4zM4 14h2v4h4v2H4zM18 14h2v6h-6v-2h4z',
    'leave': 'M6.4 5 12 10.6 17.6 5 19 6.4 13.4 12 19 17.6 17.6 19 12 13.4 6.4 19 5 17.6 10.6 12 5 6.4z',
  };
  function setIcon(button, name) {
    button.innerHTML = `<svg viewBox="0 0 24 24" width="24" height="24" aria-hidden="true"><path d="${kIcons[name]}"/></svg>`;
  }
  for (const button of document.querySelectorAll('[data-icon]')) setIcon(button, button.dataset.icon);

  const keyAction = new Map();
  for (const entry of kKeys) for (const key of entry.keys) keyAction.set(key, entry.run);

  // What the page does, for scripts that embed or drive it (documented in the README).
  class RetraceApi extends EventTarget {
    constructor() {
      super();
      this.state = 'idle';  // idle, loading, seeking, playing, paused, done, error
      this.program = null;  // the part playing, by name
      this.exitStatus = null;
      this.exitStatuses = {};
      this.frameLog = null;  // the frame log of the last part that ended
      this.frameLogs = {};
      this.error = null;
      this.frame = null;    // the painted frame: {part, frame, retrace, time_us, start, pixels, dac}
      this.parts = [];
    }
    get part() { return this.program; }
    get time() { return showTime(); }
    get partTime() { return partTime(); }
    get duration() { return showLength(); }
    get link() { return linkHere(); }
    // How many snapshots a seek can resume from, in each part (of the data it plays now).
    get snapshots() {
      return Object.fromEntries(parts.map((p) => [p.name, snapshots.count(snapshotKey(p.name))]));
    }
    // The parts playing your own data: {program: {file, source}}.
    get yourData() {
      return Object.fromEntries([...yourData].map(([program, {file, source}]) => [program, {file, source}]));
    }
    play(part) { return part === undefined ? resume() : playPart(part); }
    pause() { pause(); }
    seek(seconds) { return seekShow(Number(seconds)); }
    step(frames = 1) { return stepFrame(frames < 0 ? -1 : 1); }
  }
  const retrace = new RetraceApi();
  window.retrace = retrace;

  let manifest = null;
  let parts = [];         // [{name, title, length, span, start}] in the order they play
  const factories = new Map();
  const wasmModules = new Map();
  const packages = new Map();
  const yourData = new Map();  // program -> {file, source, bytes}: converted files in place of its own
  let run = null;         // the part instance on the canvas (see startPart)
  const snapshots = new window.RetraceSnapshots.Store(kSnapshotTicks);
  let dataSerial = 0;     // counts changes of your own data: snapshots are of one data
  let generation = 0;     // counts starts, so that an older instance never takes over the page

  // What a part's snapshots are of: the part and the data it plays.
  function snapshotKey(name) { return `${name}:${yourData.get(name)?.serial ?? 'own'}`; }
  // The next moment, after `ticks`, at which a replay waits so that a snapshot can be taken.
  function nextStop(key, ticks, seekTo) {
    return Math.min(seekTo, ticks + snapshots.spacing(key));
  }
  // Runs `work` in a task of its own, at once: a replay through its stops gives the browser
  // its turn between them.
  function nextTask(work) {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      work();
    };
    channel.port2.postMessage(null);
  }

  function setStatus(text) { statusLine.textContent = text; }
  function showText(line) {
    textScreen.hidden = false;
    textScreen.textContent += line + '\n';
  }
  function setState(state) {
    if (retrace.state === state) return;
    retrace.state = state;
    refreshControls();
    retrace.dispatchEvent(new CustomEvent('statechange', {detail: {state}}));
  }

  // ---- Times ----------------------------------------------------------------------------

  function partTime() {
    if (!run) return 0;
    if (run.phase === 'seek' || Number.isFinite(run.target)) {
      if (run.phase === 'seek') return run.seekTo / kTicksPerSecond;
      return run.target / kTicksPerSecond;
    }
    return run.shownRetrace > 0 ? compositionTicks(run.shownRetrace) / kTicksPerSecond : 0;
  }
  function showTime() {
    if (!run) return retrace.state === 'done' ? showLength() : 0;
    return parts[run.index].start + Math.min(partTime(), parts[run.index].span);
  }
  function showLength() {
    const last = parts[parts.length - 1];
    return last ? last.start + last.span : 0;
  }
  function clock(seconds, tenths) {
    const s = Math.max(0, seconds);
    const m = Math.floor(s / 60);
    const rest = s - m * 60;
    const text = tenths ? rest.toFixed(1).padStart(4, '0') : String(Math.floor(rest)).padStart(2, '0');
    return `${m}:${text}`;
  }
  // The part and the time in it of a moment of the show.
  function partAt(seconds) {
    const t = Math.max(0, seconds);
    for (let i = 0; i < parts.length; ++i) {
      if (t < parts[i].start + parts[i].span || i === parts.length - 1) return {index: i, time: t - parts[i].start};
    }
    return {index: 0, time: 0};
  }

  // ---- Loading the programs -------------------------------------------------------------

  // Each program's script defines the global RetraceProgram, its module factory. Scripts
  // are loaded one at a time, so the global read right after loading is that script's.
  function loadFactory(name) {
    if (!factories.has(name)) {
      const loading = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = `${encodeURIComponent(name)}.js`;
        script.onload = () => {
          if (typeof window.RetraceProgram === 'function') resolve(window.RetraceProgram);
          else reject(new Error(`${name}.js is not a program of the show`));
        };
        script.onerror = () => reject(new Error(`cannot load ${name}.js`));
        document.head.append(script);
      });
      factories.set(name, loading);
      loading.catch(() => factories.delete(name));
    }
    return factories.get(name);
  }

  // Compiled once: a seek makes a fresh instance from the same compiled code.
  function loadWasm(name) {
    if (!wasmModules.has(name)) {
      const loading = (async () => {
        const response = await fetch(`${encodeURIComponent(name)}.wasm`);
        if (!response.ok) throw new Error(`cannot load ${name}.wasm (${response.status} ${response.statusText})`);
        return WebAssembly.compile(await response.arrayBuffer());
      })();
      wasmModules.set(name, loading);
      loading.catch(() => wasmModules.delete(name));
    }
    return wasmModules.get(name);
  }

  // A program's data package, fetched here rather than by the module so that a failed
  // download is reported instead of leaving the page waiting.
  function loadPackage(name) {
    if (!manifest.programs[name].data?.length) return Promise.resolve(null);
    if (!packages.has(name)) {
      const loading = (async () => {
        const response = await fetch(`${encodeURIComponent(name)}.data`);
        if (!response.ok) throw new Error(`cannot load ${name}.data (${response.status} ${response.statusText})`);
        return response.arrayBuffer();
      })();
      packages.set(name, loading);
      loading.catch(() => packages.delete(name));
    }
    return packages.get(name);
  }

  function readFrameLog(module) {
    try {
      return module.FS.readFile(kFrameLog, {encoding: 'utf8'});
    } catch {
      return null;  // the program ended before it could open the log
    }
  }

  // ---- One part on the canvas -----------------------------------------------------------

  // Starts a fresh instance of part `index` and lets it run unseen to `seconds`; then it
  // plays, or stays paused there.
  async function startPart(index, seconds, playAfter) {
    const mine = ++generation;
    stopRun();
    const part = parts[index];
    const seekTo = Math.max(0, Math.round(seconds * kTicksPerSecond));
    const key = snapshotKey(part.name);
    const from = !virtualClock && seekTo > 0 ? snapshots.before(key, seekTo) : null;
    const r = {
      index, name: part.name, module: null, phase: 'load', playAfter, key,
      target: virtualClock ? Infinity : from ? 0 : nextStop(key, 0, seekTo), seekTo, restoreFrom: from,
      restored: null, shownRetrace: 0, paintedAny: false, keysSent: false, waits: 0,
      wakeWanted: false, stopped: false, generation: mine,
    };
    run = r;
    retrace.program = part.name;
    retrace.frame = null;
    setState('loading');
    partChanged();
    let factory, wasm, data;
    try {
      [factory, wasm, data] = await Promise.all([loadFactory(part.name), loadWasm(part.name), loadPackage(part.name)]);
    } catch (error) {
      if (mine === generation) fail(error);
      return;
    }
    if (mine !== generation) return;

    const args = ['--frame-log', kFrameLog];
    if (virtualClock) args.unshift('--headless');
    if (keyTimes) args.push('--keys', keyTimes);
    r.phase = virtualClock ? 'play' : 'seek';
    const module = {
      arguments: args,
      canvas: frameCanvas,
      retraceTarget: r.target,
      retraceHidden: !virtualClock && seekTo > 0,
      getPreloadedPackage: () => (data ? data.slice(0) : null),
      // After the package's files are in place and before the program starts: your own file
      // in place of the show's.
      onRuntimeInitialized: () => {
        const own = yourData.get(part.name);
        if (own) module.FS.writeFile(own.file, own.bytes);
      },
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm),
                                                    (error) => mine === generation && fail(error));
        return {};
      },
      print: (line) => mine === generation && showText(line),
      printErr: (line) => {
        if (mine === generation) showText(line);
        console.warn(`${part.name}: ${line}`);
      },
      onRetraceFrame: (line) => frameShown(r, line),
      onRetraceWaiting: () => reachedTarget(r),
      onProgramExit: (status) => partEnded(r, status, readFrameLog(module)),
      onAbort: (what) => mine === generation && fail(new Error(`${part.name} stopped: ${what}`)),
    };
    r.module = module;
    setState(virtualClock ? 'playing' : seekTo > 0 ? 'seeking' : 'loading');
    factory(module).catch((error) => mine === generation && fail(error));
  }

  // Ends the instance on the canvas (its frames are not painted any more).
  function stopRun() {
    const r = run;
    run = null;
    if (!r || r.stopped) return;
    r.stopped = true;
    const module = r.module;
    if (!module) return;
    module.retraceHidden = true;
    if (typeof module._retrace_request_stop === 'function') {
      module._retrace_request_stop();
      if (module.retraceWake) module.retraceWake();
    }
  }

  function frameShown(r, line) {
    if (r !== run) return;
    const [frame, retraceNumber, time, start, pixels, dac] = line.split('\t');
    r.shownRetrace = Number(retraceNumber);
    r.paintedAny = true;
    retrace.frame = {part: r.name, frame: Number(frame), retrace: r.shownRetrace, time_us: Number(time),
                     start: Number(start), pixels, dac, line};
    pacing.painted = r.shownRetrace;
    paintScreen();
    if (r.announce) {
      r.announce = false;
      refreshControls();
      updateAddress(true);
      retrace.dispatchEvent(new CustomEvent('seeked', {detail: {...retrace.frame, time: partTime()}}));
    }
    if (recorder) recorder.paint();
  }

  // The program waits at its target: a seek has arrived, a step is done, or playing it
  // waits for the next refresh.
  function reachedTarget(r) {
    if (r.stopped) {
      // Stopped while it was being created: end it now that it can hear.
      setTimeout(() => {
        r.module._retrace_request_stop();
        r.module.retraceWake?.();
      });
      return;
    }
    if (r !== run) return;
    // The moment the program waits at, and which wait this is: a snapshot is of this one.
    const wait = {ticks: Math.floor(r.module.retraceTarget), number: ++r.waits};
    if (r.phase === 'seek' && (r.restoreFrom || r.target < r.seekTo)) {
      nextTask(() => replayOn(r, wait));  // once the wait has begun
      return;
    }
    if (!virtualClock) nextTask(() => keepSnapshot(r, wait));
    if (r.phase === 'seek') {
      r.module.retraceHidden = false;
      r.phase = r.playAfter ? 'play' : 'pause';
      r.wakeWanted = true;  // paints the frame at the moment sought, at the next refresh
      r.announce = true;
      pacing.reset();
      setState(r.playAfter ? 'playing' : 'paused');
    } else if (retrace.state === 'loading') {
      setState(r.phase === 'play' ? 'playing' : 'paused');
    }
  }

  // A replay toward its moment, at one of its stops: the instance becomes the snapshot's
  // program, or leaves one, and goes on to the next stop.
  function replayOn(r, wait) {
    const module = r.module;
    if (r !== run || r.stopped || !module.retraceWake || wait.number !== r.waits) return;
    if (r.restoreFrom) {
      const from = r.restoreFrom;
      r.restoreFrom = null;
      module.retraceRestore(from.state);
      r.restored = from;
      r.target = from.ticks;
    } else {
      keepSnapshot(r, wait);
    }
    r.target = nextStop(r.key, r.target, r.seekTo);
    module.retraceTarget = r.target;
    // The replay goes on in a task of its own: a snapshot's copy and a slice of the program
    // together would make a long one.
    const number = r.waits;
    nextTask(() => {
      if (r === run && !r.stopped && number === r.waits) module.retraceWake?.();
    });
  }

  // Keeps the program waiting at its target, when the part has no snapshot near that moment.
  // Only a run that no key has reached is the part's own run.
  function keepSnapshot(r, wait) {
    const module = r.module;
    if (r.stopped || r.keysSent || !module.retraceWake || !module.retraceSnapshot || wait.number !== r.waits) return;
    const ticks = wait.ticks;
    if (!Number.isFinite(ticks) || r.key !== snapshotKey(r.name) || !snapshots.wants(r.key, ticks)) return;
    const shown = r.paintedAny && r === run && retrace.frame
      ? {line: retrace.frame.line, pixels: frameContext.getImageData(0, 0, 320, 240)}
      : r.restored && !r.paintedAny ? r.restored.shown : null;
    snapshots.add(r.key, {ticks, state: module.retraceSnapshot(), shown});
  }

  // ---- Snapshots ahead of the viewer ----------------------------------------------------------

  // A hidden instance runs through each part in turn (the one playing first), leaving its
  // snapshots, so that even a first seek anywhere replays only a few seconds. It runs in
  // slices between the page's own work, and starts again from its latest snapshot if a key
  // reaches it (its run is then no longer the part's own).
  let scout = null;
  let scoutTimer = 0;
  function scoutSoon() {
    if (virtualClock || scout || scoutTimer) return;
    scoutTimer = setTimeout(() => {
      scoutTimer = 0;
      scoutNext();
    }, 500);
  }
  function scoutNext() {
    if (scout || virtualClock || document.visibilityState === 'hidden' || !parts.length) return;
    const first = currentIndex();
    const order = [...parts.slice(first), ...parts.slice(0, first)];
    const part = order.find((p) => !snapshots.complete.has(snapshotKey(p.name)));
    if (part) startScout(part);
  }
  async function startScout(part) {
    const key = snapshotKey(part.name);
    const s = {
      name: part.name, key, module: null, target: 0, end: Math.round(part.span * kTicksPerSecond),
      restoreFrom: snapshots.before(key, Infinity), restored: null, paintedAny: false, keysSent: false,
      stopped: false, waits: 0,
    };
    scout = s;
    let factory, wasm, data;
    try {
      [factory, wasm, data] = await Promise.all([loadFactory(part.name), loadWasm(part.name), loadPackage(part.name)]);
    } catch {
      if (scout === s) scout = null;  // the part itself will say what failed
      return;
    }
    if (scout !== s) return;
    const args = ['--frame-log', kFrameLog];
    if (keyTimes) args.push('--keys', keyTimes);
    const module = {
      arguments: args,
      canvas: null,
      retraceTarget: 0,
      retraceHidden: true,
      getPreloadedPackage: () => (data ? data.slice(0) : null),
      onRuntimeInitialized: () => {
        const own = yourData.get(part.name);
        if (own) module.FS.writeFile(own.file, own.bytes);
      },
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm), () => scoutEnded(s, false));
        return {};
      },
      print: () => {},
      printErr: () => {},
      onRetraceFrame: () => {},
      onRetraceWaiting: () => {
        const wait = {ticks: Math.floor(module.retraceTarget), number: ++s.waits};
        nextTask(() => scoutOn(s, wait));
      },
      onProgramExit: () => scoutEnded(s, true),
      onAbort: () => scoutEnded(s, false),
    };
    s.module = module;
    factory(module).catch(() => scoutEnded(s, false));
  }
  function scoutOn(s, wait) {
    const module = s.module;
    if (s !== scout || s.stopped || !module.retraceWake || wait.number !== s.waits) return;
    if (s.key !== snapshotKey(s.name)) {  // its data changed meanwhile
      stopScout();
      scoutSoon();
      return;
    }
    if (s.restoreFrom) {
      module.retraceRestore(s.restoreFrom.state);
      s.restored = s.restoreFrom;
      s.target = s.restoreFrom.ticks;
      s.restoreFrom = null;
    } else {
      keepSnapshot(s, wait);
    }
    if (s.target >= s.end) {
      snapshots.complete.add(s.key);
      stopScout();
      scoutSoon();
      return;
    }
    // What the last stretch cost (an upper bound: the page's own work is counted too) sets
    // how far apart the part's snapshots lie.
    if (s.stretch && wait.ticks > s.stretch.from) {
      const msPerTick = (performance.now() - s.stretch.at) / (wait.ticks - s.stretch.from);
      const spacing = Math.min(kSpacingTicks[1], Math.max(kSpacingTicks[0], kReplayBudgetMs / msPerTick));
      snapshots.setSpacing(s.key, Math.round(spacing));
    }
    s.stretch = {from: s.target, at: performance.now()};
    s.target = nextStop(s.key, s.target, s.end);
    module.retraceTarget = s.target;
    const number = s.waits;
    nextTask(() => {
      if (s === scout && !s.stopped && number === s.waits) module.retraceWake?.();
    });
  }
  function scoutEnded(s, complete) {
    if (s !== scout) return;
    if (complete && !s.keysSent) snapshots.complete.add(s.key);
    scout = null;
    if (complete) scoutSoon();
  }
  function stopScout() {
    const s = scout;
    scout = null;
    if (!s) return;
    s.stopped = true;
    const module = s.module;
    if (module && typeof module._retrace_request_stop === 'function') {
      module._retrace_request_stop();
      module.retraceWake?.();
    }
  }

  function partEnded(r, status, frameLog) {
    if (r.generation !== generation || r.stopped) return;
    r.stopped = true;
    run = null;
    retrace.exitStatus = status;
    retrace.exitStatuses[r.name] = status;
    if (frameLog !== null) {
      retrace.frameLog = frameLog;
      retrace.frameLogs[r.name] = frameLog;
    }
    retrace.dispatchEvent(new CustomEvent('partend', {detail: {part: r.name, status}}));
    if (r.index + 1 < parts.length) {
      startPart(r.index + 1, 0, r.phase !== 'pause');
      return;
    }
    retrace.program = null;
    setState('done');
    partChanged();
    setStatus(`The show ended${status ? ` (exit status ${status})` : ''}.`);
    retrace.dispatchEvent(new CustomEvent('end', {detail: {status}}));
  }

  function fail(error) {
    stopRun();
    retrace.error = error.message;
    setStatus(error.message);
    setState('error');
    console.error(error);
  }

  // ---- Pacing: one step of the target per display refresh ---------------------------------

  // The refresh period is measured from requestAnimationFrame's timestamps; each refresh
  // moves emulated time on by exactly that period (a refresh that was missed counts), so the
  // show runs at the speed of the real clock and a refresh never sees the timestamps' jitter.
  // A gap of more than a second (the page was covered, suspended or stalled) is not made up:
  // the show goes on from where it was, neither crawling nor racing to catch up.
  const pacing = {
    period: 1000 / 60,
    lastTs: null,
    refreshes: 0,
    painted: 0,
    repeats: 0,
    skips: 0,
    settle: 0,
    reset() {
      this.lastTs = null;
      this.refreshes = 0;
      this.repeats = 0;
      this.skips = 0;
      this.settle = 2;  // the first refreshes after a start carry the start's own work
    },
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
    },
  };

  function onAnimationFrame(ts) {
    requestAnimationFrame(onAnimationFrame);
    const r = run;
    const steps = pacing.advance(ts);
    if (!r || !r.module || r.stopped) return;
    if (r.phase === 'play' && Number.isFinite(r.target) && steps > 0) {
      r.target += steps * pacing.period * kTicksPerMs;
      r.module.retraceTarget = Math.floor(r.target);
      r.wakeWanted = true;
    }
    const before = pacing.painted;
    if (r.wakeWanted && r.module.retraceWake) {
      r.wakeWanted = false;
      r.module.retraceWake();
      if (r.announce && !r.paintedAny && r === run) {
        r.announce = false;
        if (r.restored?.shown) {
          // Arrived where the snapshot's frame is still the one displayed.
          frameContext.putImageData(r.restored.shown.pixels, 0, 0);
          frameShown(r, r.restored.shown.line);
          updateAddress(true);
        } else {
          // Arrived where the part has shown nothing yet: the screen is black there.
          clearScreen();
          retrace.frame = null;
        }
        refreshControls();
        retrace.dispatchEvent(new CustomEvent('seeked', {detail: retrace.frame ? {...retrace.frame, time: partTime()}
                                                                             : {part: r.name, line: null, time: partTime()}}));
      }
    }
    // What this refresh shows, counted while playing: a frame shown twice or frames skipped.
    if (r.phase === 'play' && steps > 0 && before > 0 && (pacing.settle === 0 || --pacing.settle < 0)) {
      ++pacing.refreshes;
      const moved = pacing.painted - before;
      if (moved === 0) ++pacing.repeats;
      else if (moved > 1) pacing.skips += moved - 1;
      retrace.dispatchEvent(new CustomEvent('refresh', {detail: {ts, retrace: pacing.painted}}));
    }
    updateTimeDisplay();
  }

  // ---- The player's operations ----------------------------------------------------------

  function currentIndex() { return run ? run.index : 0; }

  function playPart(name) {
    const index = typeof name === 'number' ? name : parts.findIndex((p) => p.name === name);
    if (index < 0 || index >= parts.length) {
      fail(new Error(`no program named "${name}"`));
      return;
    }
    hideBigPlay();
    startPart(index, 0, true);
  }

  function resume() {
    hideBigPlay();
    if (!run) {
      startPart(0, 0, true);
      return;
    }
    if (run.phase === 'seek' || run.phase === 'load') {
      run.playAfter = true;
      return;
    }
    if (run.phase !== 'play') {
      run.phase = 'play';
      pacing.reset();
      setState('playing');
    }
  }

  function pause() {
    if (!run) return;
    if (run.phase === 'seek' || run.phase === 'load') {
      run.playAfter = false;
      return;
    }
    if (!Number.isFinite(run.target)) return;  // the virtual clock runs to the end
    run.phase = 'pause';
    setState('paused');
    updateAddress(true);
  }

  function togglePlay() {
    if (playing()) pause();
    else resume();
  }

  // Exact: forward in the same instance while no key has reached it, else a fresh instance
  // replayed to the moment.
  function seekPart(index, seconds, playAfter) {
    hideBigPlay();
    const part = parts[index];
    const t = Math.max(0, Math.min(seconds, part.length ?? Infinity));
    const ticks = Math.round(t * kTicksPerSecond);
    const r = run;
    // Forward in the same instance, unless a snapshot lies nearer the moment.
    if (r && r.index === index && r.module && r.phase !== 'load' && r.phase !== 'seek' && !r.keysSent &&
        Number.isFinite(r.target) && ticks >= r.target && (snapshots.before(r.key, ticks)?.ticks ?? 0) <= r.target) {
      r.phase = 'seek';
      r.seekTo = ticks;
      r.playAfter = playAfter;
      r.target = ticks;
      r.module.retraceTarget = ticks;
      r.module.retraceHidden = true;
      r.wakeWanted = true;
      setState('seeking');
      return;
    }
    startPart(index, t, playAfter);
  }

  function playing() {
    return run ? (run.phase === 'play' || ((run.phase === 'seek' || run.phase === 'load') && run.playAfter))
               : false;
  }

  function seekShow(seconds) {
    if (!parts.length || !Number.isFinite(seconds)) return;
    const {index, time} = partAt(seconds);
    seekPart(index, time, run ? playing() : false);
  }

  function seekBy(seconds) {
    if (!run) {
      seekShow(Math.max(0, seconds));
      return;
    }
    seekShow(showTime() + seconds);
  }

  function skipPart(direction) {
    const index = currentIndex() + direction;
    if (index < 0) {
      restartPart();
      return;
    }
    if (index >= parts.length) return;
    hideBigPlay();
    startPart(index, 0, run ? playing() : true);
  }

  function restartPart() {
    hideBigPlay();
    startPart(currentIndex(), 0, run ? playing() : true);
  }

  // One frame on or back, paused. Back is a seek to the frame before the one shown.
  function stepFrame(direction) {
    const r = run;
    if (!r || !r.module || r.phase === 'load' || r.phase === 'seek' || !Number.isFinite(r.target)) return;
    if (r.phase === 'play') pause();
    if (direction > 0) {
      const next = compositionTicks(Math.max(r.shownRetrace, Math.floor(r.target / kTicksPerFrame)) + 1);
      r.target = Math.max(r.target, next);
      r.module.retraceTarget = r.target;
      r.wakeWanted = true;
    } else if (r.shownRetrace > 1) {
      seekPart(r.index, compositionTicks(r.shownRetrace - 1) / kTicksPerSecond, false);
    }
  }

  // A key for the program from the page (a tap on the picture).
  function pressKey(character) {
    const r = run;
    if (!r || !r.module || typeof r.module._retrace_press_key !== 'function') return;
    r.keysSent = true;
    r.module._retrace_press_key(character.charCodeAt(0));
  }

  // ---- The address, the title and the link -------------------------------------------------

  // The moment's address; with your own data playing, the data too, compressed in the
  // fragment (which no browser sends to a server).
  function hereHash() {
    const own = run ? yourData.get(run.name) : null;
    return `#${run.name}@${Math.floor(partTime() * 10) / 10}${own?.fragment ? `&${kOwnParameter}${own.fragment}` : ''}`;
  }
  function linkHere() {
    const page = `${location.origin}${location.pathname}${location.search}`;
    return run ? `${page}${hereHash()}` : page;
  }
  let lastAddressUpdate = 0;
  function updateAddress(now) {
    if (!run || virtualClock) return;
    const t = performance.now();
    if (!now && t - lastAddressUpdate < 500) return;
    lastAddressUpdate = t;
    const hash = hereHash();
    if (location.hash !== hash) history.replaceState(null, '', hash);
  }
  // #NAME@SECONDS, #NAME or #@SECONDS (from the show's start), then &own=DATA: the part's own
  // data, deflated and in base64url. Gives {index, time, own} (own: the DATA text, or null).
  function parseAddress(hash) {
    const [where, ...rest] = hash.split('&');
    let m;
    try {
      m = /^#([a-z]*)(?:@(\d+(?:\.\d*)?))?$/.exec(decodeURIComponent(where));
    } catch {
      return null;  // not an address of the show (a broken escape)
    }
    if (!m || (!m[1] && m[2] === undefined)) return null;
    const ownText = rest.find((item) => item.startsWith(kOwnParameter));
    const own = ownText === undefined ? null : ownText.slice(kOwnParameter.length);
    const seconds = m[2] === undefined ? 0 : Number(m[2]);
    if (!m[1]) return {...partAt(seconds), own};
    const index = parts.findIndex((p) => p.name === m[1]);
    return index < 0 ? null : {index, time: seconds, own};
  }

  function partChanged() {
    for (const item of partList.querySelectorAll('li')) {
      const current = run !== null && Number(item.dataset.index) === run.index;
      item.classList.toggle('current', current);
      const button = item.querySelector('button');
      if (current) button.setAttribute('aria-current', 'true');
      else button.removeAttribute('aria-current');
    }
    refreshControls();
    if (run) {
      const part = parts[run.index];
      setStatus(`${part.name} (${run.index + 1}/${parts.length}) · ${part.title}${virtualClock ? ' · virtual clock' : ''}`);
      textScreen.textContent = '';
      textScreen.hidden = true;
      retrace.dispatchEvent(new CustomEvent('partchange', {detail: {part: part.name, index: run.index}}));
    }
  }

  function refreshControls() {
    const state = retrace.state;
    const isPlaying = playing();
    player.classList.toggle('paused', !isPlaying);
    if (playButton.dataset.icon !== (isPlaying ? 'pause' : 'play')) {
      playButton.dataset.icon = isPlaying ? 'pause' : 'play';
      setIcon(playButton, playButton.dataset.icon);
    }
    playButton.setAttribute('aria-label', isPlaying ? 'Pause (P)' : 'Play (P)');
    playButton.title = isPlaying ? 'Pause (P)' : 'Play (P)';
    playButton.setAttribute('aria-pressed', String(isPlaying));
    const ready = run !== null && run.phase !== 'load' && run.phase !== 'seek';
    $('step').disabled = !ready;
    $('step-back').disabled = !ready || run.shownRetrace <= 1;
    $('prev').disabled = !run;
    $('next').disabled = !run || run.index + 1 >= parts.length;
    $('screenshot').disabled = retrace.frame === null;
    $('busy').hidden = state !== 'seeking' && state !== 'loading';
    const part = run ? parts[run.index] : null;
    const name = part ? `${part.name} (${run.index + 1}/${parts.length})` : '';
    $('now-playing').textContent = part ? `Retrace · ${name} · ${part.title}` : 'Retrace';
    let title = 'Retrace';
    if (part) title = `Retrace: ${name}${state === 'paused' ? ', paused' : state === 'seeking' ? ', seeking' : ''}`;
    else if (state === 'done') title = 'Retrace: the end';
    document.title = title;
    const atIntro = run === null && (state === 'done' || state === 'idle');
    player.classList.toggle('at-intro', atIntro);
    if (atIntro) {
      bigPlay.hidden = false;
      bigPlay.textContent = state === 'done' ? 'Play again' : 'Play the show';
    }
  }

  let lastTimeText = '';
  function updateTimeDisplay() {
    const t = showTime();
    const total = showLength();
    const text = `${clock(t, true)} / ${clock(total, false)}${parts[parts.length - 1]?.length === null ? '+' : ''}`;
    if (text !== lastTimeText && seekDrag === null) {
      lastTimeText = text;
      timeLabel.textContent = text;
      seekBar.value = String(t);
      refreshControls();
    }
    if (run && run.phase === 'play') updateAddress(false);
    if (!info.hidden) showInfo();
  }

  // ---- Screenshot, clip, full screen, overlays -----------------------------------------------

  function fileStem() {
    return run ? `retrace-${run.name}-${partTime().toFixed(2)}s` : 'retrace';
  }

  function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10_000);
  }

  // The displayed frame, as the canvas holds it (no overlay is ever drawn on the canvas).
  function screenshot(scaled) {
    if (!retrace.frame) return;
    let source = frameCanvas;
    let suffix = '';
    if (scaled) {
      const scale = currentScale();
      source = document.createElement('canvas');
      source.width = 320 * scale;
      source.height = 240 * scale;
      const context = source.getContext('2d');
      context.imageSmoothingEnabled = false;
      context.drawImage(frameCanvas, 0, 0, source.width, source.height);
      suffix = `-x${scale}`;
    }
    const name = `${fileStem()}${suffix}.png`;
    source.toBlob((blob) => {
      download(blob, name);
      say(`Saved ${name}`);
    }, 'image/png');
  }

  // A clip is recorded from a copy of the canvas at three times its size (crisp pixels), one
  // video frame per painted frame, while the player plays the span.
  let recorder = null;
  const kClipScale = 3;
  function clipTypes() {
    const types = ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm', 'video/mp4'];
    return types.filter((type) => typeof MediaRecorder !== 'undefined' && MediaRecorder.isTypeSupported(type));
  }
  function recordClip(index, from, to) {
    if (recorder) recorder.finish(false);
    const types = clipTypes();
    if (!types.length) {
      $('clip-note').textContent = 'This browser cannot record video.';
      return;
    }
    const copy = document.createElement('canvas');
    copy.width = 320 * kClipScale;
    copy.height = 240 * kClipScale;
    const context = copy.getContext('2d', {alpha: false});
    context.imageSmoothingEnabled = false;
    const stream = copy.captureStream(0);
    const track = stream.getVideoTracks()[0];
    const media = new MediaRecorder(stream, {mimeType: types[0], videoBitsPerSecond: 8_000_000});
    const chunks = [];
    const name = `retrace-${parts[index].name}-${from.toFixed(1)}-${to.toFixed(1)}s.${types[0].includes('mp4') ? 'mp4' : 'webm'}`;
    media.ondataavailable = (event) => event.data.size && chunks.push(event.data);
    media.onstop = () => {
      if (!recorder || recorder.media !== media) return;
      const keep = recorder.keep;
      recorder = null;
      clipPanel.classList.remove('recording');
      if (!keep) {
        say('Clip cancelled');
        return;
      }
      download(new Blob(chunks, {type: types[0].split(';')[0]}), name);
      say(`Saved ${name}`);
      $('clip-note').textContent = `Saved ${name}`;
    };
    recorder = {
      media, keep: true, index, to,
      started: false,
      paint() {
        const r = run;
        if (!r || r.index !== this.index) {
          this.finish(true);
          return;
        }
        if (!this.started) {
          if (r.phase !== 'play') return;
          this.started = true;
          media.start();
        }
        context.drawImage(frameCanvas, 0, 0, copy.width, copy.height);
        track.requestFrame();
        if (partTime() >= this.to) this.finish(true);
      },
      finish(keep) {
        this.keep = keep;
        if (media.state !== 'inactive') media.stop();
        else if (recorder === this) {
          recorder = null;
          clipPanel.classList.remove('recording');
        }
      },
    };
    clipPanel.classList.add('recording');
    $('clip-note').textContent = `Recording ${parts[index].name} from ${from.toFixed(1)} s to ${to.toFixed(1)} s…`;
    startPart(index, from, true);
  }
  retrace.addEventListener('partend', () => recorder?.finish(true));

  function currentScale() { return canvas.width / 320; }

  // The largest whole number of device pixels per emulated pixel that fits the stage: the
  // canvas holds that many device pixels and covers exactly those, centred on whole device
  // pixels. Layout rounds lengths to 1/64 of a CSS pixel (1280 device pixels at a ratio of 3
  // would come out as 1279.97), so the canvas is laid out at its size in device pixels and
  // scaled down by the ratio, which a transform does exactly.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const room = stage.getBoundingClientRect();
    const scale = Math.max(1, Math.floor(Math.min(room.width * ratio / 320, room.height * ratio / 240)));
    const x = Math.floor((room.width * ratio - 320 * scale) / 2);
    const y = Math.floor((room.height * ratio - 240 * scale) / 2);
    canvas.style.width = `${320 * scale}px`;
    canvas.style.height = `${240 * scale}px`;
    canvas.style.transform = `translate(${x / ratio}px, ${y / ratio}px) scale(${1 / ratio})`;
    if (canvas.width !== 320 * scale) {
      canvas.width = 320 * scale;
      canvas.height = 240 * scale;
      paintScreen();
    }
  }

  function fullscreenActive() {
    return document.fullscreenElement === player || player.classList.contains('filled');
  }
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (player.classList.contains('filled')) {
      player.classList.remove('filled');
      fullscreenChanged();
    } else if (player.requestFullscreen) {
      player.requestFullscreen().catch(() => {
        player.classList.add('filled');  // the whole window, where full screen is refused
        fullscreenChanged();
      });
    } else {
      player.classList.add('filled');
      fullscreenChanged();
    }
  }
  function fullscreenChanged() {
    const on = fullscreenActive();
    $('fullscreen').setAttribute('aria-pressed', String(on));
    $('fullscreen').setAttribute('aria-label', on ? 'Leave full screen (F)' : 'Full screen (F)');
    $('leave-fullscreen').hidden = !on;
    fitCanvas();
  }

  let toastTimer = 0;
  function say(text) {
    toast.textContent = text;
    toast.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => { toast.hidden = true; }, 2500);
  }

  function showInfo() {
    const r = run;
    const f = retrace.frame;
    const rate = 1000 / pacing.period;
    info.textContent = [
      r ? `part     ${r.name} (${r.index + 1}/${parts.length})` : 'part     -',
      `time     ${partTime().toFixed(3)} s in the part, ${showTime().toFixed(1)} s in the show`,
      `frame    ${f ? f.frame : '-'} (retrace ${f ? f.retrace : '-'})`,
      `display  ${rate.toFixed(2)} Hz`,
      `playing  ${pacing.refreshes} refreshes, ${pacing.repeats} repeated, ${pacing.skips} skipped`,
      `seeks    from ${r ? snapshots.count(r.key) : 0} snapshots of the part`,
    ].join('\n');
  }
  function toggleInfo() {
    info.hidden = !info.hidden;
    if (!info.hidden) showInfo();
  }
  // A panel opens at its top, whatever has the focus in it.
  function openPanel(panel, focus) {
    panel.hidden = false;
    panel.scrollTop = 0;
    focus?.focus({preventScroll: true});
  }
  function toggleHelp() {
    if (help.hidden) openPanel(help, $('help-close'));
    else help.hidden = true;
  }

  async function copyLink() {
    const own = run ? yourData.get(run.name) : null;
    if (own && own.fragment === undefined) await packForLink(own);
    const link = linkHere();
    let note = '';
    if (own?.fragment) note = ` (with your ${own.source}, ${Math.ceil(own.fragment.length / 1024)} KB in the link; nothing is sent anywhere)`;
    else if (own) note = ` (your ${own.source} does not fit in a link: it plays the show's own data)`;
    try {
      await navigator.clipboard.writeText(link);
      say(own ? `Link copied${note}` : `Link copied: ${link}`);
    } catch {
      say(own ? `The link${note}: ${link.slice(0, 200)}…` : link);  // no clipboard here: to copy by hand
    }
    retrace.dispatchEvent(new CustomEvent('linkcopied', {detail: {link}}));
  }

  // ---- Controls shown and hidden -----------------------------------------------------------

  // The seek bar's drag, while a pointer holds it: {pointerId}. The playing position never
  // moves the bar meanwhile.
  let seekDrag = null;

  // Hidden controls are inert: the focus never lands on one that cannot be seen. A Tab
  // brings them back before the focus moves.
  let idleTimer = 0;
  function controlsShown() { return !player.classList.contains('idle'); }
  function setControlsHidden(hidden) {
    player.classList.toggle('idle', hidden);
    controls.inert = hidden;
    topBar.inert = hidden;
  }
  function mayHideControls() {
    return playing() && help.hidden && clipPanel.hidden && seekDrag === null &&
           !controls.contains(document.activeElement) && !topBar.contains(document.activeElement);
  }
  function showControls() {
    setControlsHidden(false);
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => {
      if (mayHideControls()) setControlsHidden(true);
    }, kHideControlsMs);
  }
  function hideControls() {
    clearTimeout(idleTimer);
    if (playing()) setControlsHidden(true);
  }
  function hideBigPlay() { bigPlay.hidden = true; }

  // ---- Wiring ---------------------------------------------------------------------------

  function buildPartList() {
    partList.textContent = '';
    parts.forEach((part, index) => {
      const item = document.createElement('li');
      item.dataset.index = String(index);
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.program = part.name;
      const length = part.length === null ? 'until a key' : clock(part.length, false);
      button.innerHTML = '<span class="name"></span> <span class="what"></span> <span class="length"></span>';
      button.querySelector('.name').textContent = part.name;
      button.querySelector('.what').textContent = part.title;
      button.querySelector('.length').textContent = length;
      const yours = document.createElement('span');
      yours.className = 'yours';
      button.querySelector('.what').append(yours);
      button.addEventListener('click', () => {
        button.blur();  // the program's keys go to the program, not to the button
        playPart(index);
        player.scrollIntoView({block: 'start'});
      });
      item.append(button);
      partList.append(item);
    });
    marks.textContent = '';
    const total = showLength();
    for (const part of parts) {
      const mark = document.createElement('span');
      mark.className = 'mark';
      mark.style.left = `${(part.start / total) * 100}%`;
      mark.title = part.name;
      marks.append(mark);
    }
    seekBar.max = String(total);
    const body = $('help-keys');
    for (const entry of kKeys) {
      const row = document.createElement('tr');
      row.innerHTML = '<th scope="row"><kbd></kbd></th><td></td>';
      row.querySelector('kbd').textContent = entry.label;
      row.querySelector('td').textContent = entry.what;
      body.append(row);
    }
  }

  // ---- Your own data --------------------------------------------------------------------

  const printable = (line) => window.RetraceConverter.printable(line);

  // Your data in a link: deflated, in base64url, for the small files the show takes (an
  // object of 300 polygons is a few KB). A file read back from a link goes through the tool's
  // check before it plays, and may unpack to no more than kOwnLimit bytes.
  const kOwnParameter = 'own=';
  const kOwnLinkLimit = 256 * 1024;  // characters of the fragment
  const kOwnLimit = 1024 * 1024;     // bytes of the file
  async function packForLink(own) {
    const stream = new Blob([own.bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const packed = new Uint8Array(await new Response(stream).arrayBuffer());
    let text = '';
    for (let i = 0; i < packed.length; i += 0x8000) text += String.fromCharCode(...packed.subarray(i, i + 0x8000));
    const fragment = btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    own.fragment = fragment.length <= kOwnLinkLimit ? fragment : null;
  }
  async function unpackFromLink(fragment) {
    if (fragment.length > kOwnLinkLimit || !/^[A-Za-z0-9_-]*$/.test(fragment) || fragment.length % 4 === 1) {
      throw new Error('it is not data the page wrote');
    }
    const text = atob(fragment.replace(/-/g, '+').replace(/_/g, '/').padEnd(Math.ceil(fragment.length / 4) * 4, '='));
    const packed = Uint8Array.from(text, (c) => c.charCodeAt(0));
    const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const chunks = [];
    let size = 0;
    try {
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        size += value.length;
        if (size > kOwnLimit) {
          reader.cancel().catch(() => {});
          throw new Error(`it unpacks to more than ${kOwnLimit / 1024} KB, more than any file of the show`);
        }
        chunks.push(value);
      }
    } catch (error) {
      if (error.message.startsWith('it unpacks')) throw error;
      throw new Error('it is damaged (it does not unpack)');
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  // The data a link carries for its part: checked, then played in place of the part's own.
  // A link whose data is damaged or not the show's is refused, and the part plays its own.
  async function bringLinkedData(at) {
    const program = parts[at.index].name;
    const file = window.RetraceConverter.targets[program];
    let refusal = null;
    let bytes = null;
    if (!file) {
      refusal = `${program} takes none of your data`;
    } else {
      try {
        bytes = await unpackFromLink(at.own);
        const checked = await window.RetraceConverter.check(file, bytes);
        if (!checked.ok) refusal = `it is not a file ${program} can play:\n${checked.messages.join('\n')}`;
      } catch (error) {
        refusal = error.message;
      }
    }
    const detail = {ok: refusal === null, program, file: file ?? null, source: 'link', messages: []};
    if (refusal !== null) {
      detail.messages = [`The link's own data was refused: ${refusal}.`];
      showDataMessages([...detail.messages, '', `Nothing was changed: ${program} plays its own files.`], true);
      say(`The link's own data was refused: ${program} plays its own.`);
    } else {
      snapshots.forget(program);
      yourData.set(program, {file, source: 'data from the link', bytes, serial: ++dataSerial, fragment: at.own});
      markYourData();
      detail.messages = [`The link's data plays in ${program} in place of ${file}.`];
      showDataMessages(detail.messages, false);
    }
    retrace.dispatchEvent(new CustomEvent('yourdata', {detail}));
  }

  function showDataMessages(lines, failed) {
    dataMessages.hidden = false;
    dataMessages.textContent = lines.map(printable).join('\n');
    dataMessages.classList.toggle('failed', failed);
  }

  function markYourData() {
    for (const button of partList.querySelectorAll('button[data-program]')) {
      const own = yourData.get(button.dataset.program);
      button.querySelector('.yours').textContent = own ? ` · with your ${own.source}` : '';
    }
    $('data-reset').hidden = yourData.size === 0;
  }

  let converting = null;
  async function bringData(files) {
    if (!files || files.length === 0) return;
    const mine = converting = {};
    showDataMessages([`Converting ${Array.from(files, (f) => f.name).join(', ')}…`], false);
    let result;
    try {
      result = await window.RetraceConverter.convert(files, {
        up: $('data-up').value, fit: $('data-fit').value, pointsUp: $('data-points-up').value,
      });
    } catch (error) {
      result = {ok: false, messages: [`The converter stopped: ${error.message}`]};
      console.error(error);
    }
    if (mine !== converting) return;  // a later drop took over
    const detail = {ok: result.ok, program: result.program ?? null, file: result.file ?? null,
                    source: result.source ?? null, messages: result.messages};
    if (!result.ok) {
      showDataMessages([...result.messages, '', 'Nothing was changed: the show plays its own files.'], true);
      retrace.dispatchEvent(new CustomEvent('yourdata', {detail}));
      return;
    }
    snapshots.forget(result.program);
    const own = {file: result.file, source: result.source, bytes: result.bytes, serial: ++dataSerial};
    yourData.set(result.program, own);
    scoutSoon();
    await packForLink(own).catch(() => { own.fragment = null; });
    markYourData();
    const index = parts.findIndex((p) => p.name === result.program);
    const where = index < 0 ? ` (open the whole show to see ${result.program})` : '';
    showDataMessages([`retrace-data ${result.command} ${result.source}`, ...result.messages, '',
                      `${result.source} plays in ${result.program} in place of ${result.file}${where}.`], false);
    retrace.dispatchEvent(new CustomEvent('yourdata', {detail}));
    if (index >= 0) {
      playPart(index);
      player.scrollIntoView({block: 'start'});
    }
  }

  function forgetYourData() {
    const playingYours = run !== null && yourData.has(run.name);
    for (const name of yourData.keys()) snapshots.forget(name);
    yourData.clear();
    markYourData();
    showDataMessages(['The show plays its own files again.'], false);
    if (playingYours) startPart(run.index, 0, true);
  }

  function wireYourData() {
    const picker = $('data-pick');
    picker.addEventListener('change', () => {
      bringData(Array.from(picker.files));  // kept before the picker is emptied for the next pick
      picker.value = '';
    });
    $('data-reset').addEventListener('click', forgetYourData);
    // Files dragged over any part of the page; anything else dragged is left to the browser.
    const carriesFiles = (event) => Array.from(event.dataTransfer?.types ?? []).includes('Files');
    let depth = 0;
    document.addEventListener('dragenter', (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      ++depth;
      dropHint.hidden = false;
    });
    document.addEventListener('dragover', (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
    });
    document.addEventListener('dragleave', (event) => {
      if (!carriesFiles(event)) return;
      if (--depth <= 0) {
        depth = 0;
        dropHint.hidden = true;
      }
    });
    document.addEventListener('drop', (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      depth = 0;
      dropHint.hidden = true;
      bringData(event.dataTransfer.files);
    });
  }

  // The seek bar follows the pointer itself (mouse, finger or pen): its frame takes the
  // pointer, the bar never sees it, so the browser never moves the bar as well. While it is
  // held, the bar and the time show the target and its part, and the seek happens on release.
  // Scripts and assistive technology that set the bar's value still seek on its change event.
  function wireSeekBar() {
    const frame = $('seek-wrap');
    const valueAt = (event) => {
      const box = seekBar.getBoundingClientRect();
      const fraction = Math.min(1, Math.max(0, (event.clientX - box.left) / box.width));
      return fraction * Number(seekBar.max);
    };
    const preview = (seconds) => {
      const {index, time} = partAt(seconds);
      timeLabel.textContent = `${clock(seconds, true)} / ${clock(showLength(), false)}`;
      seekPreview.textContent = `${parts[index].name} ${time.toFixed(1)} s`;
      seekPreview.hidden = false;
      const box = seekBar.getBoundingClientRect();
      const left = box.left - controls.getBoundingClientRect().left + box.width * (seconds / Number(seekBar.max));
      const half = seekPreview.offsetWidth / 2;
      seekPreview.style.left = `${Math.min(controls.clientWidth - half, Math.max(half, left))}px`;
      seekBar.title = seekPreview.textContent;
    };
    const end = () => {
      seekDrag = null;
      seekPreview.hidden = true;
      lastTimeText = '';
      updateTimeDisplay();
    };
    frame.addEventListener('pointerdown', (event) => {
      if (!parts.length || (event.pointerType === 'mouse' && event.button !== 0)) return;
      event.preventDefault();
      frame.setPointerCapture(event.pointerId);
      seekDrag = {pointerId: event.pointerId};
      showControls();
      seekBar.value = String(valueAt(event));
      preview(Number(seekBar.value));
    });
    frame.addEventListener('pointermove', (event) => {
      if (seekDrag?.pointerId !== event.pointerId) return;
      seekBar.value = String(valueAt(event));
      preview(Number(seekBar.value));
    });
    frame.addEventListener('pointerup', (event) => {
      if (seekDrag?.pointerId !== event.pointerId) return;
      const seconds = Number(seekBar.value);  // where the last move left it
      seekDrag = null;
      seekPreview.hidden = true;
      seekShow(seconds);
      lastTimeText = '';
      updateTimeDisplay();  // the target, from now on
      showControls();
    });
    frame.addEventListener('pointercancel', (event) => {
      if (seekDrag?.pointerId === event.pointerId) end();
    });
    seekBar.addEventListener('input', () => {
      if (seekDrag === null) preview(Number(seekBar.value));
    });
    seekBar.addEventListener('change', () => {
      if (seekDrag !== null) return;
      seekPreview.hidden = true;
      seekShow(Number(seekBar.value));
      seekBar.blur();
    });
  }

  // The first screen shows a still of the show until a part plays.
  function showStill() {
    const still = new Image();
    still.onload = () => {
      if (run !== null || retrace.frame !== null) return;
      frameContext.drawImage(still, 0, 0, 320, 240);
      paintScreen();
    };
    still.src = 'still.png';
  }

  function wire() {
    wireYourData();
    // The player's keys, before any program sees them (the programs listen on the window too,
    // registered later, so this listener runs first and can keep a key to itself).
    window.addEventListener('keydown', (event) => {
      if (event.ctrlKey || event.metaKey) return;
      if (event.altKey && event.key !== 'Enter') return;
      if ((event.target instanceof HTMLInputElement && event.target.type === 'number') ||
          event.target instanceof HTMLSelectElement) {
        event.stopImmediatePropagation();  // typing a clip's span, choosing an option
        return;
      }
      // Space and Enter on a focused control press it; the program does not get them.
      if ((event.key === ' ' || event.key === 'Enter') && !event.altKey && event.target instanceof Element &&
          event.target.closest('button, a, select, textarea, input:not([type="range"]), label')) {
        event.stopImmediatePropagation();
        return;
      }
      if (event.key === 'Tab') {
        if (!controlsShown()) showControls();  // before the focus moves: it lands on what is seen
        return;
      }
      // Space or Enter on the first screen, or after the end, plays the show (a focused
      // control keeps its own meaning of them).
      if ((event.key === ' ' || event.key === 'Enter') && !event.altKey && run === null &&
          (retrace.state === 'idle' || retrace.state === 'done')) {
        event.preventDefault();
        event.stopImmediatePropagation();
        resume();
        return;
      }
      const action = keyAction.get(event.altKey ? `Alt+${event.key}` : event.key);
      if (!action) {
        if (event.key === 'Escape') {
          help.hidden = true;
          clipPanel.hidden = true;
        }
        // A key for the program: its run is no longer the one of its frame log alone.
        if (!['Shift', 'Control', 'Alt', 'Meta', 'CapsLock'].includes(event.key)) {
          if (run) run.keysSent = true;
          if (scout) {
            scout.keysSent = true;
            stopScout();
            scoutSoon();
          }
        }
        return;
      }
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.repeat && !['ArrowLeft', 'ArrowRight', ',', '.'].includes(event.key)) return;
      showControls();
      action();
    }, true);

    playButton.addEventListener('click', togglePlay);
    bigPlay.addEventListener('click', () => resume());
    $('step').addEventListener('click', () => stepFrame(1));
    $('step-back').addEventListener('click', () => stepFrame(-1));
    $('prev').addEventListener('click', () => skipPart(-1));
    $('next').addEventListener('click', () => skipPart(1));
    $('screenshot').addEventListener('click', (event) => screenshot(event.shiftKey));
    $('copy-link').addEventListener('click', copyLink);
    $('fullscreen').addEventListener('click', toggleFullscreen);
    $('leave-fullscreen').addEventListener('click', toggleFullscreen);
    $('help-open').addEventListener('click', toggleHelp);
    $('help-close').addEventListener('click', () => { help.hidden = true; });
    $('clip-open').addEventListener('click', () => {
      if (clipPanel.hidden) openPanel(clipPanel, null);
      else clipPanel.hidden = true;
      const part = parts[currentIndex()];
      $('clip-from').value = run ? partTime().toFixed(1) : '0';
      $('clip-to').value = String(Math.min(part.span, (run ? partTime() : 0) + 5).toFixed(1));
    });
    $('clip-close').addEventListener('click', () => {
      clipPanel.hidden = true;
    });
    $('clip-part').addEventListener('click', () => {
      const index = currentIndex();
      recordClip(index, 0, parts[index].span);
    });
    $('clip-span').addEventListener('click', () => {
      const index = currentIndex();
      const from = Number($('clip-from').value);
      const to = Number($('clip-to').value);
      if (!(from >= 0) || !(to > from)) {
        $('clip-note').textContent = 'The span must end after it starts.';
        return;
      }
      recordClip(index, from, Math.min(to, parts[index].span));
    });
    // Buttons give the focus back, so that keys go on reaching the player and the program.
    for (const button of player.querySelectorAll('#controls button')) {
      button.addEventListener('click', () => button.blur());
    }

    wireSeekBar();

    // Mouse moves show the controls; a tap on the picture while they are hidden is a key
    // for the program (the credits end on any key), and shows them. A double tap on the
    // picture's left or right third goes back or on 5 s, as in a video player.
    player.addEventListener('pointermove', (event) => {
      if (event.pointerType === 'mouse') showControls();
    });
    let lastTap = null;
    stage.addEventListener('pointerup', (event) => {
      if (event.pointerType === 'mouse') {
        pressKey(' ');
        showControls();
        return;
      }
      const box = stage.getBoundingClientRect();
      const across = (event.clientX - box.left) / box.width;
      const side = across < 1 / 3 ? -1 : across > 2 / 3 ? 1 : 0;
      if (lastTap && side !== 0 && lastTap.side === side && event.timeStamp - lastTap.at < kDoubleTapMs) {
        lastTap = null;
        seekBy(5 * side);
        say(side < 0 ? '5 s back' : '5 s on');
        return;
      }
      lastTap = {at: event.timeStamp, side};
      if (controlsShown() && playing()) {
        hideControls();
        return;
      }
      pressKey(' ');
      showControls();
    });
    // The focus coming to a control shows them all.
    for (const bar of [controls, topBar]) bar.addEventListener('focusin', showControls);

    // A hidden page holds the show where it is, and plays on from there when it is seen again.
    let pausedWhileHidden = false;
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') {
        if (playing() && run && Number.isFinite(run.target)) {
          pausedWhileHidden = true;
          pause();
        }
      } else {
        scoutSoon();
        if (pausedWhileHidden) {
          pausedWhileHidden = false;
          if (run && !playing()) resume();
        }
      }
    });

    $('to-below').addEventListener('click', () => $('about').scrollIntoView({behavior: 'smooth', block: 'start'}));
    new ResizeObserver(() => player.style.setProperty('--controls-height', `${controls.offsetHeight}px`)).observe(controls);
    showStill();

    document.addEventListener('fullscreenchange', fullscreenChanged);
    new ResizeObserver(fitCanvas).observe(stage);
    window.addEventListener('resize', fitCanvas);
    window.addEventListener('hashchange', async () => {
      const at = parseAddress(location.hash);
      if (!at) return;
      if (at.own !== null && at.own !== yourData.get(parts[at.index].name)?.fragment) {
        await bringLinkedData(at);
        startPart(at.index, at.time, true);
      } else if (!(run && at.index === run.index && Math.abs(at.time - partTime()) < 0.2)) {
        seekPart(at.index, at.time, true);
      }
    });
    retrace.addEventListener('statechange', () => {
      if (playing()) showControls();
      else setControlsHidden(false);
    });
    fitCanvas();
  }

  async function start() {
    wire();
    try {
      const response = await fetch('programs.json');
      if (!response.ok) throw new Error(`programs.json: ${response.status} ${response.statusText}`);
      manifest = await response.json();
    } catch (error) {
      retrace.state = 'error';
      retrace.error = `cannot read the list of programs (${error.message})`;
      setStatus(`Cannot read the list of programs (${error.message}).`);
      return;
    }
    const names = onlyProgram && onlyProgram !== 'show' ? [onlyProgram] : manifest.show;
    if (!names.every((name) => manifest.programs[name])) {
      buildPartList();
      fail(new Error(`no program named "${onlyProgram}"`));
      return;
    }
    let start = 0;
    parts = names.map((name) => {
      const entry = manifest.programs[name];
      const length = typeof entry.length === 'number' ? entry.length : null;
      const part = {name, title: entry.shows ?? '', length, span: length ?? kOpenEndedSeconds, start};
      start += part.span;
      return part;
    });
    retrace.parts = parts.map(({name, title, length, start: at}) => ({name, title, length, start: at}));
    buildPartList();
    setStatus('Press play, or choose a part.');
    refreshControls();
    updateTimeDisplay();
    requestAnimationFrame(onAnimationFrame);
    scoutSoon();

    if ('serviceWorker' in navigator && !virtualClock) {
      navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`offline copy: ${error.message}`));
    }

    const at = parseAddress(location.hash);
    if (at) {
      hideBigPlay();
      if (at.own !== null) await bringLinkedData(at);
      startPart(at.index, at.time, true);
    } else if (onlyProgram) {
      hideBigPlay();
      startPart(0, 0, true);
    }
  }

  start();
})();
