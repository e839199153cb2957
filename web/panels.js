// What lies over the picture: the toast, the information, the keys' help, and full screen
// (or the whole window, where the browser refuses full screen).

const $ = (id) => document.getElementById(id);

// 1/4, 1/2, 1, 2 or 4 times.
export function speedText(speed) {
  return `${speed < 1 ? `1/${1 / speed}` : speed}x`;
}

export class Toast {
  constructor() {
    this.element = $('toast');
    this.timer = 0;
  }

  say(text) {
    this.element.textContent = text;
    this.element.hidden = false;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => { this.element.hidden = true; }, 2500);
  }
}

// A panel opens at its top, whatever has the focus in it.
export function openPanel(panel, focus) {
  panel.hidden = false;
  panel.scrollTop = 0;
  focus?.focus({preventScroll: true});
}

export class Panels {
  constructor({session, api, pacing, snapshots, notation}) {
    Object.assign(this, {session, api, pacing, snapshots, notation});
    this.info = $('info');
    this.help = $('help');
  }

  showInfo() {
    const {session, pacing, notation} = this;
    const r = session.run;
    const f = this.api.frame;
    const rate = 1000 / pacing.period;
    this.info.textContent = [
      r ? `part     ${r.name} (${r.index + 1}/${session.parts.length})` : 'part     -',
      `time     ${notation.format(session.partTime(), 3)} in the part, ${notation.format(session.showTime(), 1)} in the show`,
      `speed    ${speedText(session.speed)}`,
      `frame    ${f ? f.frame : '-'} (retrace ${f ? f.retrace : '-'})`,
      `display  ${rate.toFixed(2)} Hz`,
      `playing  ${pacing.refreshes} refreshes, ${pacing.repeats} repeated, ${pacing.skips} skipped`,
      `seeks    from ${r ? this.snapshots.count(r.key) : 0} snapshots of the part`,
    ].join('\n');
  }

  // The information follows the show while it is open.
  follow() { if (!this.info.hidden) this.showInfo(); }

  toggleInfo() {
    this.info.hidden = !this.info.hidden;
    if (!this.info.hidden) this.showInfo();
  }

  // Closes what is open over the picture: true when something was.
  closeAll() {
    const open = [this.help, this.info, $('clip')].filter((panel) => !panel.hidden);
    for (const panel of open) panel.hidden = true;
    return open.length > 0;
  }

  toggleHelp() {
    if (this.help.hidden) openPanel(this.help, $('help-close'));
    else this.help.hidden = true;
  }

  wire() {
    $('help-open').addEventListener('click', () => this.toggleHelp());
    $('help-close').addEventListener('click', () => { this.help.hidden = true; });
  }
}

export class FullScreen {
  constructor(player, fit) {
    this.player = player;
    this.fit = fit;  // the canvas scales again
  }

  active() {
    return document.fullscreenElement === this.player || this.player.classList.contains('filled');
  }

  toggle() {
    const player = this.player;
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (player.classList.contains('filled')) {
      player.classList.remove('filled');
      this.changed();
    } else if (player.requestFullscreen) {
      player.requestFullscreen().catch(() => {
        player.classList.add('filled');  // the whole window, where full screen is refused
        this.changed();
      });
    } else {
      player.classList.add('filled');
      this.changed();
    }
  }

  changed() {
    const on = this.active();
    $('fullscreen').setAttribute('aria-pressed', String(on));
    $('fullscreen').setAttribute('aria-label', on ? 'Leave full screen (F)' : 'Full screen (F)');
    $('leave-fullscreen').hidden = !on;
    this.fit();
  }

  wire() {
    $('fullscreen').addEventListener('click', () => this.toggle());
    $('leave-fullscreen').addEventListener('click', () => this.toggle());
    document.addEventListener('fullscreenchange', () => this.changed());
  }
}
