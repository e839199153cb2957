// The page as the system sees a player: media keys and the system's media controls (a
// phone's lock screen, a desktop's media overlay) play, pause, seek and skip through the Media
// Session; the screen stays awake while the show plays (a Wake Lock), and may sleep again
// once it is paused. Both are left alone where a browser lacks them.
import {siteFile} from './site-files.js';

export class SystemPlayer {
  constructor({session, transport, api}) {
    Object.assign(this, {session, transport, api});
    this.wakeLock = null;
    this.wanted = false;  // whether the screen should stay awake
  }

  wire() {
    this.api.addEventListener('statechange', () => this.follow());
    this.api.addEventListener('partchange', () => this.describe());
    // A lock the system dropped (the page hidden) is taken again once it is seen and plays.
    document.addEventListener('visibilitychange', () => this.follow());
    const session = navigator.mediaSession;
    if (!session) return;
    const {transport} = this;
    const actions = {
      play: () => transport.resume(),
      pause: () => transport.pause(),
      stop: () => transport.pause(),
      seekbackward: (details) => transport.seekBy(-(details.seekOffset || 10)),
      seekforward: (details) => transport.seekBy(details.seekOffset || 10),
      seekto: (details) => Number.isFinite(details.seekTime) && transport.seekShow(details.seekTime),
      previoustrack: () => transport.skipPart(-1),
      nexttrack: () => transport.skipPart(1),
    };
    for (const [action, handler] of Object.entries(actions)) {
      try {
        session.setActionHandler(action, handler);
      } catch {
        // an action this browser does not know
      }
    }
  }

  // The system's controls show the part; its metadata needs no sound to play.
  describe() {
    const session = navigator.mediaSession;
    const run = this.session.run;
    if (!session || typeof MediaMetadata === 'undefined' || !run) return;
    const part = this.session.parts[run.index];
    session.metadata = new MediaMetadata({
      title: `${part.name}: ${part.title}`, artist: 'Retrace', album: 'Retrace',
      artwork: [192, 512].map((size) => ({src: siteFile(`icon-${size}.png`), sizes: `${size}x${size}`, type: 'image/png'})),
    });
  }

  follow() {
    const playing = this.session.playing();
    if (navigator.mediaSession) {
      navigator.mediaSession.playbackState = this.session.run ? (playing ? 'playing' : 'paused') : 'none';
      this.position();
    }
    this.wanted = playing && document.visibilityState === 'visible';
    this.keepAwake();
  }

  position() {
    const {session} = this;
    const duration = session.showLength();
    if (!navigator.mediaSession?.setPositionState || !(duration > 0)) return;
    try {
      navigator.mediaSession.setPositionState({duration, position: Math.min(duration, session.showTime()),
                                               playbackRate: session.speed});
    } catch {
      // a position the browser refuses (it checks them): the controls go on without it
    }
  }

  async keepAwake() {
    if (!navigator.wakeLock) return;
    if (this.wanted && !this.wakeLock) {
      this.wakeLock = 'asking';
      try {
        const lock = await navigator.wakeLock.request('screen');
        lock.addEventListener('release', () => {
          if (this.wakeLock === lock) this.wakeLock = null;
        });
        this.wakeLock = lock;
        if (!this.wanted) this.keepAwake();  // paused while it was asked for
      } catch {
        this.wakeLock = null;  // refused (no permission, battery saver): the screen may sleep
      }
    } else if (!this.wanted && this.wakeLock && this.wakeLock !== 'asking') {
      const lock = this.wakeLock;
      this.wakeLock = null;
      await lock.release();
    }
  }

  // Whether the screen is held awake now (for the tests and the information).
  awake() { return this.wakeLock !== null && this.wakeLock !== 'asking' && !this.wakeLock.released; }
}
