// The page of the show: a player for the five programs in order, on one canvas. This module
// makes the player's parts, hands each the state it works on, wires the page's controls to
// them and starts: it reads the list of parts and opens the address it was given.
//
// Playing, each display refresh moves the target on by the time since the last one
// (refresh.js) and paints the frame the show displays at that moment; paused, the target
// stays; a seek restores the latest snapshot of the part's program before that moment
// (snapshots.js) into an instance of the part and lets it run unseen the rest of the way
// (run.js). The address follows the show (link.js); a dropped model, picture or point list
// plays in place of one of the show's own files (your-data.js).
import {RetraceApi} from './api.js';
import {Clips} from './clips.js';
import {Controls} from './controls.js';
import {wireGestures} from './gestures.js';
import {drawIcons} from './icons.js';
import {fillHelp, keyTable, wireKeys} from './keys.js';
import {Link} from './link.js';
import {Loader} from './loader.js';
import {OwnData} from './own-data.js';
import {Pacing} from './pacing.js';
import {FullScreen, Panels, Toast, openPanel, speedText} from './panels.js';
import {PartsList} from './parts-list.js';
import {RefreshLoop} from './refresh.js';
import {Runner} from './run.js';
import {Screen} from './screen.js';
import {SeekBar} from './seek-bar.js';
import {Session, optionsOf} from './session.js';
import {siteFile} from './site-files.js';
import {SnapshotMaker} from './snapshot-maker.js';
import {Store} from './snapshots.js';
import {SystemPlayer} from './media-session.js';
import {TimeNotation} from './time-notation.js';
import {Transport} from './transport.js';
import {kTicksPerSecond, partsOf} from './timing.js';
import {YourData} from './your-data.js';

const $ = (id) => document.getElementById(id);

// How far a snapshot of part-and-data `key` at `ticks` lies from the moment shown, in seconds
// of the show: the snapshots farthest from it give way first.
function distanceFromViewer(session, key, ticks) {
  const part = session.parts.find((candidate) => key.startsWith(`${candidate.name}:`));
  return Math.abs((part?.start ?? 0) + ticks / kTicksPerSecond - session.showTime());
}

// The player's parts, each given what it needs; `notation` reads and writes times once it is
// loaded.
function makePlayer() {
  const session = new Session(optionsOf(location.search));
  const notation = new TimeNotation();
  const p = {session, snapshots: new Store({distance: (key, ticks) => distanceFromViewer(session, key, ticks)}),
             ownData: new OwnData(), pacing: new Pacing(),
             screen: new Screen($('screen'), $('stage'), (fill) => p.controls.fillChanged(fill)), toast: new Toast(), notation};
  const playerElement = $('player');
  const say = (text) => p.toast.say(text);
  const play = (index) => {
    p.transport.playPart(index);
    playerElement.scrollIntoView({block: 'start'});
  };
  p.api = new RetraceApi(p);
  p.loader = new Loader(p.session, p.ownData);
  p.maker = new SnapshotMaker(p);
  p.controls = new Controls({...p, mayHide: () => $('help').hidden && $('clip').hidden && !p.seekBar.dragging});
  p.partsList = new PartsList({session: p.session, notation, play});
  p.runner = new Runner({...p, view: {
    refresh: () => p.controls.refresh(),
    partChanged: () => {
      p.partsList.markCurrent();
      p.controls.partChanged();
    },
    arrived: () => {
      p.controls.refresh();
      p.link.update(true);
    },
    painted: () => p.clips.painted(),
    showText: (line) => p.controls.showText(line),
    setStatus: (text) => p.controls.setStatus(text),
  }});
  p.transport = new Transport({...p, view: {
    leaveIntro: () => p.controls.leaveIntro(),
    paused: () => p.link.update(true),
    speedChanged: () => {
      p.controls.speedChanged();
      p.systemPlayer.position();
      say(`Speed ${speedText(p.session.speed)}`);
    },
  }});
  p.systemPlayer = new SystemPlayer(p);
  p.yourData = new YourData({...p, say, play});
  p.link = new Link({...p, say, bringLinked: (at) => p.yourData.bringLinked(at)});
  p.clips = new Clips({...p, say, openPanel});
  p.panels = new Panels(p);
  p.fullScreen = new FullScreen(playerElement, () => p.screen.fit());
  p.seekBar = new SeekBar({...p, afterUpdate: () => {
    const run = p.session.run;
    if (run && (run.phase === 'play' || run.phase === 'pause')) p.link.update(false);  // paused too: a step moves it
    p.panels.follow();
  }});
  p.refreshLoop = new RefreshLoop({...p, afterRefresh: () => p.seekBar.update()});
  return p;
}

function wireButtons(p) {
  const {transport} = p;
  $('play').addEventListener('click', () => transport.togglePlay());
  $('big-play').addEventListener('click', () => transport.resume());
  $('step').addEventListener('click', () => transport.stepFrame(1));
  $('step-back').addEventListener('click', () => transport.stepFrame(-1));
  $('prev').addEventListener('click', () => transport.skipPart(-1));
  $('next').addEventListener('click', () => transport.skipPart(1));
  $('screenshot').addEventListener('click', (event) => p.clips.screenshot(event.shiftKey));
  $('copy-link').addEventListener('click', () => p.link.copy());
  $('fill').addEventListener('click', () => p.screen.toggleFill());
  $('speed').addEventListener('change', () => {
    p.session.speed = Number($('speed').value);
    p.transport.view.speedChanged();
    $('speed').blur();
  });
  p.fullScreen.wire();
  p.panels.wire();
  p.clips.wire();
  // Buttons give the focus back, so that keys go on reaching the player and the program.
  for (const button of $('player').querySelectorAll('#controls button')) {
    button.addEventListener('click', () => button.blur());
  }
}

function wire(p) {
  p.yourData.wire();
  wireButtons(p);
  p.seekBar.wire();
  wireGestures({...p, say: (text) => p.toast.say(text)});
  p.controls.wire();
  p.systemPlayer.wire();
  $('to-below').addEventListener('click', () => $('about').scrollIntoView({behavior: 'smooth', block: 'start'}));
  p.screen.showStill(() => p.session.run === null && p.api.frame === null);
  new ResizeObserver(() => p.screen.fit()).observe($('stage'));
  window.addEventListener('resize', () => p.screen.fit());
  window.addEventListener('hashchange', () => p.link.hashChanged());
  p.screen.fit();
}

// What the player reads before it plays: the list of programs, the key table (keys.json)
// and the time notation; null when one cannot be read (the page says which).
async function readFiles(p) {
  try {
    return await Promise.all(['programs.json', 'keys.json', 'time-notation.wasm'].map(async (name) => {
      const response = await fetch(siteFile(name));
      if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
      return name.endsWith('.json') ? response.json() : response.arrayBuffer();
    }));
  } catch (error) {
    p.session.state = p.api.state = 'error';
    p.api.error = `cannot read what the player needs (${error.message})`;
    p.controls.setStatus(`Cannot read what the player needs (${error.message}).`);
    return null;
  }
}

async function start() {
  const p = makePlayer();
  window.retrace = p.api;
  drawIcons(document);
  wire(p);
  const {session, api} = p;
  const files = await readFiles(p);
  if (!files) return;
  const [manifest, keyList] = files;
  await p.notation.load(files[2]);
  p.keys = keyTable(keyList, p);
  p.keyList = keyList;
  wireKeys(p.keys, p);
  session.manifest = manifest;
  const {onlyProgram, virtualClock} = session.options;
  const names = onlyProgram && onlyProgram !== 'show' ? [onlyProgram] : manifest.show;
  if (!names.every((name) => manifest.programs[name])) {
    p.partsList.build();
    fillHelp($('help-keys'), $('help-other'), p.keys, p.keyList);
    p.runner.fail(new Error(`no program named "${onlyProgram}"`));
    return;
  }
  session.parts = partsOf(manifest, names);
  api.parts = session.parts.map(({name, title, length, start: at}) => ({name, title, length, start: at}));
  p.partsList.build();
  fillHelp($('help-keys'), $('help-other'), p.keys, p.keyList);
  p.controls.setStatus('Press play, or choose a part.');
  p.controls.refresh();
  p.seekBar.update();
  p.refreshLoop.start();
  p.maker.soon();
  p.runner.spares.keepFor(0);

  if ('serviceWorker' in navigator && !virtualClock) {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`offline copy: ${error.message}`));
  }

  const at = p.link.parse();
  if (at) {
    p.controls.leaveIntro();
    if (at.own !== null) await p.yourData.bringLinked(at);
    p.runner.start(at.index, at.time, !at.paused);
  } else if (onlyProgram) {
    p.controls.leaveIntro();
    p.runner.start(0, 0, true);
  }
}

start();
