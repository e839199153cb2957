// What the page does, for scripts that embed or drive it (documented in the README): its
// state and times, the frame painted, the parts' exit statuses and frame logs, and play,
// pause, seek and step. Events: statechange, partchange, seeked, refresh, partend, end,
// yourdata, linkcopied.

export class RetraceApi extends EventTarget {
  #player;
  // player: {session, transport, link, snapshots, ownData}. The page's state is copied here
  // by the runner (an own property, so that it comes along when the object is read whole).
  constructor(player) {
    super();
    this.#player = player;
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
  get time() { return this.#player.session.showTime(); }
  get partTime() { return this.#player.session.partTime(); }
  get duration() { return this.#player.session.showLength(); }
  get link() { return this.#player.link.here(); }
  get speed() { return this.#player.session.speed; }
  // How many snapshots a seek can resume from, in each part (of the data it plays now).
  get snapshots() {
    const {session, snapshots, ownData} = this.#player;
    return Object.fromEntries(session.parts.map((p) => [p.name, snapshots.count(ownData.key(p.name))]));
  }
  // The parts playing your own data: {program: {file, source}}.
  get yourData() { return this.#player.ownData.summary(); }
  play(part) { return part === undefined ? this.#player.transport.resume() : this.#player.transport.playPart(part); }
  pause() { this.#player.transport.pause(); }
  seek(seconds) { return this.#player.transport.seekShow(Number(seconds)); }
  step(frames = 1) { return this.#player.transport.stepFrame(frames < 0 ? -1 : 1); }
}
