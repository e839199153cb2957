// The address follows the show (#facets@40.5), a link to the moment can be copied, and an
// address opened or changed starts there. With your own data playing, the link carries the
// data too, compressed in the fragment (which no browser sends to a server).
import {formatAddress, parseAddress} from './address.js';
import {packForLink} from './own-data.js';

export class Link {
  // say(text): a toast; bringLinked(at): plays a link's own data (your-data.js).
  constructor({session, ownData, runner, transport, api, say, bringLinked}) {
    Object.assign(this, {session, ownData, runner, transport, api, say, bringLinked});
    this.lastUpdate = 0;
  }

  hereHash() {
    const run = this.session.run;
    return formatAddress(run.name, this.session.partTime(), this.ownData.get(run.name)?.fragment);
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

  parse() { return parseAddress(location.hash, this.session.parts); }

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
      this.runner.start(at.index, at.time, true);
    } else if (!(run && at.index === run.index && Math.abs(at.time - this.session.partTime()) < 0.2)) {
      this.transport.seekPart(at.index, at.time, true);
    }
  }
}
