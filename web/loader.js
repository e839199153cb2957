// Loading a program: its script (the module factory), its compiled code and its data
// package, each fetched once and kept, and the options of a fresh instance of it.
import {siteFile} from './site-files.js';

const kFrameLog = 'frames.log';

export class Loader {
  constructor(session, ownData) {
    this.session = session;
    this.ownData = ownData;
    this.factories = new Map();
    this.wasmModules = new Map();
    this.packages = new Map();
  }

  // Loaded once; a failed load is forgotten, so that the next try fetches again.
  cached(map, name, load) {
    if (!map.has(name)) {
      const loading = load();
      map.set(name, loading);
      loading.catch(() => map.delete(name));
    }
    return map.get(name);
  }

  // Each program's script defines the global RetraceProgram, its module factory. Scripts
  // are loaded one at a time, so the global read right after loading is that script's.
  factory(name) {
    return this.cached(this.factories, name, () => new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = siteFile(`${name}.js`);
      script.onload = () => {
        if (typeof window.RetraceProgram === 'function') resolve(window.RetraceProgram);
        else reject(new Error(`${name}.js is not a program of the show`));
      };
      script.onerror = () => reject(new Error(`cannot load ${name}.js`));
      document.head.append(script);
    }));
  }

  // Compiled once: a seek makes a fresh instance from the same compiled code.
  wasm(name) {
    return this.cached(this.wasmModules, name, async () => {
      const response = await fetch(siteFile(`${name}.wasm`));
      if (!response.ok) throw new Error(`cannot load ${name}.wasm (${response.status} ${response.statusText})`);
      return WebAssembly.compile(await response.arrayBuffer());
    });
  }

  // A program's data package, fetched here rather than by the module so that a failed
  // download is reported instead of leaving the page waiting.
  dataPackage(name) {
    if (!this.session.manifest.programs[name].data?.length) return Promise.resolve(null);
    return this.cached(this.packages, name, async () => {
      const response = await fetch(siteFile(`${name}.data`));
      if (!response.ok) throw new Error(`cannot load ${name}.data (${response.status} ${response.statusText})`);
      return response.arrayBuffer();
    });
  }

  // [factory, wasm, data] of a program.
  load(name) { return Promise.all([this.factory(name), this.wasm(name), this.dataPackage(name)]); }

  // The options of a fresh instance of `name` from what load() gave; `on` holds its
  // callbacks (print, printErr, onRetraceFrame, onRetraceWaiting, onProgramExit, onAbort)
  // and instantiateFailed. With `headless`, it runs on the virtual clock.
  moduleOptions(name, [, wasm, data], {canvas, target, hidden, headless}, on) {
    const {keyTimes} = this.session.options;
    const args = ['--frame-log', kFrameLog];
    if (headless) args.unshift('--headless');
    if (keyTimes) args.push('--keys', keyTimes);
    const module = {
      arguments: args,
      canvas,
      retraceTarget: target,
      retraceHidden: hidden,
      getPreloadedPackage: () => (data ? data.slice(0) : null),
      // After the package's files are in place and before the program starts: your own file
      // in place of the show's.
      onRuntimeInitialized: () => {
        module.retraceRunning = true;
        const own = this.ownData.get(name);
        if (own) module.FS.writeFile(own.file, own.bytes);
      },
      // The instance goes on in a task of its own: its module's setup and the start of its
      // runtime together would make a long one.
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasm, imports).then((instance) => nextTask(() => receive(instance, wasm)), on.instantiateFailed);
        return {};
      },
      print: on.print,
      printErr: on.printErr,
      onRetraceFrame: on.onRetraceFrame,
      onRetraceWaiting: on.onRetraceWaiting,
      onProgramExit: on.onProgramExit,
      onAbort: on.onAbort,
    };
    return module;
  }
}

export function readFrameLog(module) {
  try {
    return module.FS.readFile(kFrameLog, {encoding: 'utf8'});
  } catch {
    return null;  // the program ended before it could open the log
  }
}

// Asks an instance to end (it ends at its next wait). One whose runtime has not started yet
// has nothing to hear it with: whoever holds it ends it at its first wait.
export function requestStop(module) {
  if (module?.retraceRunning && typeof module._retrace_request_stop === 'function') {
    module._retrace_request_stop();
    module.retraceWake?.();
  }
}

// Runs `work` in a task of its own, at once: a replay through its stops gives the browser
// its turn between them.
export function nextTask(work) {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    work();
  };
  channel.port2.postMessage(null);
}
