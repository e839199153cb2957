// The page of the show: picks a program (or all five in order), creates its module on the
// canvas and reports what happened in the status line and in window.retrace.
//
// Query options: ?program=NAME or ?program=show starts at once; &clock=virtual runs on the
// virtual clock as fast as the browser allows and keeps the frame log; &keys=MS,MS presses
// the space key at those times (ms from each program's start).
'use strict';

(() => {
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const textScreen = document.getElementById('text');
  const nav = document.getElementById('programs');
  const stopButton = document.getElementById('stop');
  const fullscreenButton = document.getElementById('fullscreen');

  const kFrameLog = 'frames.log';
  const query = new URLSearchParams(location.search);
  const virtualClock = query.get('clock') === 'virtual';
  const keyTimes = query.get('keys');

  // What the page did, for scripts that drive it: state is 'idle', 'loading', 'running',
  // 'done', 'stopped' or 'error'; on the virtual clock, frameLogs holds each program's frame log.
  const retrace = {
    state: 'idle',
    program: null,
    exitStatus: null,
    exitStatuses: {},
    frameLog: null,
    frameLogs: {},
    error: null,
  };
  window.retrace = retrace;

  let manifest = null;
  const factories = new Map();  // program name -> Promise of its module factory
  let active = null;            // the running program: {module, stopWanted, done}
  let selection = 0;            // counts choices, so that a newer one wins

  function setStatus(text) {
    statusLine.textContent = text;
  }

  function showText(line) {
    textScreen.hidden = false;
    textScreen.textContent += line + '\n';
  }

  // The largest whole number of device pixels per emulated pixel that fits the stage.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth * ratio / 320,
                                                  stage.clientHeight * ratio / 240)));
    canvas.style.width = `${320 * scale / ratio}px`;
    canvas.style.height = `${240 * scale / ratio}px`;
  }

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

  // A program's data package, fetched here rather than by the module so that a failed
  // download is reported instead of leaving the page waiting.
  async function loadPackage(name) {
    if (!manifest.programs[name].data?.length) return null;
    const response = await fetch(`${encodeURIComponent(name)}.data`);
    if (!response.ok) throw new Error(`cannot load ${name}.data (${response.status} ${response.statusText})`);
    return response.arrayBuffer();
  }

  function readFrameLog(module) {
    try {
      return module.FS.readFile(kFrameLog, {encoding: 'utf8'});
    } catch (e) {
      return null;  // the program ended before it could open the log
    }
  }

  // Runs one program to its end; resolves with its exit status and, on the virtual clock,
  // its frame log; or with null when another choice came while it was loading.
  async function runProgram(name, stillWanted) {
    retrace.state = 'loading';
    retrace.program = name;
    setStatus(`Loading ${name}…`);
    const [factory, dataPackage] = await Promise.all([loadFactory(name), loadPackage(name)]);
    if (!stillWanted()) return null;
    const args = virtualClock ? ['--headless', '--frame-log', kFrameLog] : [];
    if (keyTimes) args.push('--keys', keyTimes);

    let ended = false;
    const run = {module: null, stopWanted: false};
    run.done = new Promise((resolve, reject) => {
      const module = {
        arguments: args,
        canvas,
        getPreloadedPackage: () => dataPackage,
        print: showText,
        printErr: (line) => {
          showText(line);
          console.warn(`${name}: ${line}`);
        },
        onProgramExit: (status) => {
          ended = true;
          resolve({status, frameLog: virtualClock ? readFrameLog(module) : null});
        },
        onAbort: (what) => {
          ended = true;
          reject(new Error(`${name} stopped: ${what}`));
        },
      };
      run.module = module;
      factory(module).then(() => {
        if (run.stopWanted) module._retrace_request_stop();
        if (ended) return;
        retrace.state = 'running';
        const title = manifest.programs[name]?.title;
        setStatus(`${name}${title ? ` · ${title}` : ''}${virtualClock ? ' · virtual clock' : ''}`);
      }, reject);
    });
    active = run;
    try {
      return await run.done;
    } finally {
      if (active === run) active = null;
    }
  }

  // Ends the running program, as closing its window would, and waits until it has ended.
  async function stopActive() {
    const run = active;
    if (!run) return;
    run.stopWanted = true;
    if (typeof run.module._retrace_request_stop === 'function' && run.module.calledRun) {
      run.module._retrace_request_stop();
    }
    await run.done.catch(() => {});
  }

  function markChoice(choice) {
    for (const button of nav.querySelectorAll('button')) {
      button.setAttribute('aria-pressed', String(button.dataset.program === choice));
    }
  }

  async function play(choice) {
    const mine = ++selection;
    await stopActive();
    if (mine !== selection) return;

    const names = choice === 'show' ? manifest.show : [choice];
    if (!names.every((name) => manifest.programs[name])) {
      retrace.state = 'error';
      retrace.error = `no program named "${choice}"`;
      setStatus(`There is no program named "${choice}".`);
      return;
    }
    Object.assign(retrace, {exitStatus: null, exitStatuses: {}, frameLog: null, frameLogs: {}, error: null});
    textScreen.textContent = '';
    textScreen.hidden = true;
    markChoice(choice);
    stopButton.disabled = false;
    try {
      for (const name of names) {
        const result = await runProgram(name, () => mine === selection);
        if (mine !== selection) return;  // a newer choice stopped this one
        retrace.exitStatus = result.status;
        retrace.exitStatuses[name] = result.status;
        if (result.frameLog !== null) {
          retrace.frameLog = result.frameLog;
          retrace.frameLogs[name] = result.frameLog;
        }
      }
      retrace.state = 'done';
      const what = choice === 'show' ? 'The show' : names[0];
      setStatus(`${what} ended${retrace.exitStatus ? ` (exit status ${retrace.exitStatus})` : ''}. ` +
                'Choose a program, or the whole show.');
    } catch (error) {
      if (mine !== selection) return;
      retrace.state = 'error';
      retrace.error = error.message;
      setStatus(error.message);
      console.error(error);
    } finally {
      if (mine === selection) stopButton.disabled = true;
    }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch((e) => setStatus(`Full screen is not available: ${e.message}`));
  }

  async function start() {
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
    for (const name of manifest.show) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.program = name;
      button.textContent = name;
      button.title = manifest.programs[name]?.title ?? '';
      nav.append(button);
    }
    nav.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-program]');
      if (!button) return;
      button.blur();  // the program's keys go to the program, not to the button
      play(button.dataset.program);
    });
    stopButton.addEventListener('click', async () => {
      const mine = ++selection;
      stopButton.disabled = true;
      markChoice(null);
      await stopActive();
      if (mine !== selection) return;
      retrace.state = 'stopped';
      setStatus('Stopped. Choose a program, or the whole show.');
    });
    fullscreenButton.addEventListener('click', toggleFullscreen);
    document.addEventListener('fullscreenchange', () => {
      fullscreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    });
    new ResizeObserver(fitCanvas).observe(stage);
    window.addEventListener('resize', fitCanvas);
    fitCanvas();

    const requested = query.get('program');
    if (requested) play(requested);
  }

  start();
})();
