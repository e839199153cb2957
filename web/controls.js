// The controls: what they show of the state (play or pause, what can be done now, the part
// and the page's title), the status line and the program's text, and the controls hidden
// while the show plays untouched. Hidden controls are inert: the focus never lands on one
// that cannot be seen; a Tab brings them back before the focus moves.
import {setIcon} from './icons.js';
import {speedText} from './panels.js';

const $ = (id) => document.getElementById(id);
const kHideControlsMs = 2500;

export class Controls {
  // mayHide(): whether nothing holds the controls open (a panel, a drag).
  constructor({session, api, mayHide}) {
    Object.assign(this, {session, api, mayHide});
    this.player = $('player');
    this.bar = $('controls');
    this.topBar = $('top-bar');
    this.playButton = $('play');
    this.bigPlay = $('big-play');
    this.statusLine = $('status');
    this.textScreen = $('text');
    this.idleTimer = 0;
  }

  setStatus(text) { this.statusLine.textContent = text; }

  showText(line) {
    this.textScreen.hidden = false;
    this.textScreen.textContent += line + '\n';
  }

  // A new part on the canvas (or none): its status line, and the program's text cleared.
  partChanged() {
    const {run, parts, options} = this.session;
    this.refresh();
    if (!run) return;
    const part = parts[run.index];
    this.setStatus(`${part.name} (${run.index + 1}/${parts.length}) · ${part.title}${options.virtualClock ? ' · virtual clock' : ''}`);
    this.textScreen.textContent = '';
    this.textScreen.hidden = true;
    this.api.dispatchEvent(new CustomEvent('partchange', {detail: {part: part.name, index: run.index}}));
  }

  refreshPlayButton(isPlaying) {
    const button = this.playButton;
    this.player.classList.toggle('paused', !isPlaying);
    if (button.dataset.icon !== (isPlaying ? 'pause' : 'play')) {
      button.dataset.icon = isPlaying ? 'pause' : 'play';
      setIcon(button, button.dataset.icon);
    }
    button.setAttribute('aria-label', isPlaying ? 'Pause (Space)' : 'Play (Space)');
    button.title = isPlaying ? 'Pause (Space, K)' : 'Play (Space, K)';
    button.setAttribute('aria-pressed', String(isPlaying));
  }

  refresh() {
    const {run, parts, state} = this.session;
    this.refreshPlayButton(this.session.playing());
    const ready = run !== null && run.phase !== 'load' && run.phase !== 'seek';
    $('step').disabled = !ready;
    $('step-back').disabled = !ready || run.shownRetrace <= 1;
    $('prev').disabled = !run;
    // After the last part there is none, but the credits' end: they wait for a key.
    $('next').disabled = !run || (run.index + 1 >= parts.length && parts[run.index].length !== null);
    $('screenshot').disabled = this.api.frame === null;
    $('busy').hidden = state !== 'seeking' && state !== 'loading';
    const part = run ? parts[run.index] : null;
    const name = part ? `${part.name} (${run.index + 1}/${parts.length})` : '';
    $('now-playing').textContent = part ? `Retrace · ${name} · ${part.title}` : 'Retrace';
    let title = 'Retrace';
    const speed = this.session.speed === 1 ? '' : `, ${speedText(this.session.speed)}`;
    if (part) title = `Retrace: ${name}${state === 'paused' ? ', paused' : state === 'seeking' ? ', seeking' : ''}${speed}`;
    else if (state === 'done') title = 'Retrace: the end';
    document.title = title;
    const atIntro = run === null && (state === 'done' || state === 'idle');
    this.player.classList.toggle('at-intro', atIntro);
    if (atIntro) {
      this.bigPlay.hidden = false;
      this.bigPlay.textContent = state === 'done' ? 'Play again' : 'Play the show';
    }
  }

  leaveIntro() { this.bigPlay.hidden = true; }

  // The speed and the fill controls follow the keys.
  speedChanged() {
    $('speed').value = String(this.session.speed);
    this.refresh();
  }

  fillChanged(fill) {
    $('fill').setAttribute('aria-pressed', String(fill));
    $('fill').setAttribute('aria-label', fill ? 'Whole multiples (Z)' : 'Fill the stage (Z)');
  }

  shown() { return !this.player.classList.contains('idle'); }

  setHidden(hidden) {
    this.player.classList.toggle('idle', hidden);
    this.bar.inert = hidden;
    this.topBar.inert = hidden;
  }

  holdsFocus() {
    return this.bar.contains(document.activeElement) || this.topBar.contains(document.activeElement);
  }

  show() {
    this.setHidden(false);
    clearTimeout(this.idleTimer);
    this.idleTimer = setTimeout(() => {
      if (this.session.playing() && this.mayHide() && !this.holdsFocus()) this.setHidden(true);
    }, kHideControlsMs);
  }

  hide() {
    clearTimeout(this.idleTimer);
    if (this.session.playing()) this.setHidden(true);
  }

  // Shown while paused; hidden a while after a play begins; the focus coming to a control
  // shows them all.
  wire() {
    this.api.addEventListener('statechange', () => {
      if (this.session.playing()) this.show();
      else this.setHidden(false);
    });
    for (const bar of [this.bar, this.topBar]) bar.addEventListener('focusin', () => this.show());
    new ResizeObserver(() => this.player.style.setProperty('--controls-height', `${this.bar.offsetHeight}px`))
      .observe(this.bar);
  }
}
