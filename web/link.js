// The address follows the show (#facets@0:40.52, &paused while paused), a link to the moment
// can be copied, and an address opened or changed starts there: on the frame it was made on,
// paused if the show was. With your own data playing, the link carries the data too,
// compressed in the fragment (which no browser sends to a server).
import {formatAddress, parseAddress, shortestTime} from './address.js';
import {packForLink} from './own-data.js';
import {compositionTicks, kTicksPerSecond} from './timing.js';

export class Link {
  // say(text): a toast; bringLinked(at): plays a link's own data (your-data.js).
  constructor({session, ownData, runner, transport, api, notation, say, bringLinked}) {
    Object.assign(this, {session, ownData, runner, transport, api, notation, say, bringLinked});
    this.lastUpdate = 0;
  }

  // The moments, in ticks, at which the frame on the canvas is the one displayed: from its
  // composition to the next retrace's (a seek's own moment while it is under way).
  frameSpan() {
    const r = this.session.run;
    if (r.phase === 'seek' || r.phase === 'load') return [r.seekTo, r.seekTo + 1];
    if (r.paintedAny) return [compositionTicks(r.shownRetrace), compositionTicks(r.shownRetrace + 1)];
    const at = Number.isFinite(r.target) ? Math.floor(r.target) : 0;
    return [at, at + 1];
  }

  hereHash() {
    const run = this.session.run;
    const [from, to] = this.frameSpan();
    return formatAddress({name: run.name, time: shortestTime(this.notation, from, to, kTicksPerSecond),
                          paused: !this.session.playing(), fragment: this.ownData.get(run.name)?.fragment});
  }

  here() {
    const page = `${location.origin}${location.pathname}${location.search}`;
    return this.session.run ? `${page}${this.hereHash()}` : page;
  }

  // The address bar follows the show, at most twice a second unless `now`.
  update(now) {
    if (!this.session.run || this.session.options.virtualClock) return;
    const t = performance.now();
    if (!now && t - this.lastUpdate < 500) return;
    this.lastUpdate = t;
    const hash = this.hereHash();
    if (location.hash !== hash) history.replaceState(null, '', hash);
  }

  parse() { return parseAddress(this.notation, location.hash, this.session.parts); }

  async copy() {
    const run = this.session.run;
    const own = run ? this.ownData.get(run.name) : null;
    if (own && own.fragment === undefined) own.fragment = await packForLink(own.bytes);
    const link = this.here();
    let note = '';
    if (own?.fragment) note = ` (with your ${own.source}, ${Math.ceil(own.fragment.length / 1024)} KB in the link; nothing is sent anywhere)`;
    else if (own) note = ` (your ${own.source} does not fit in a link: it plays the show's own data)`;
    try {
      await navigator.clipboard.writeText(link);
      this.say(own ? `Link copied${note}` : `Link copied: ${link}`);
    } catch {
      this.say(own ? `The link${note}: ${link.slice(0, 200)}…` : link);  // no clipboard here: to copy by hand
    }
    this.api.dispatchEvent(new CustomEvent('linkcopied', {detail: {link}}));
  }

  // An address typed or followed while the page is open.
  async hashChanged() {
    const at = this.parse();
    if (!at) return;
    const run = this.session.run;
    if (at.own !== null && at.own !== this.ownData.get(this.session.parts[at.index].name)?.fragment) {
      await this.bringLinked(at);
      this.runner.start(at.index, at.time, !at.paused);
      return;
    }
    const ticks = Math.round(at.time * kTicksPerSecond);
    const [from, to] = run && at.index === run.index ? this.frameSpan() : [0, 0];
    if (ticks < from || ticks >= to) this.transport.seekPart(at.index, at.time, !at.paused);
    else if (at.paused) this.transport.pause();  // already on that frame
    else this.transport.resume();
  }
}
