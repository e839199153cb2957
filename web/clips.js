// Screenshots and clips of the displayed frames, downloaded as files. A screenshot is the
// frame as the canvas holds it (no overlay is ever drawn on the canvas). A clip is recorded
// from a copy of the canvas at three times its size (crisp pixels), one video frame per
// painted frame, while the player plays the span.

const $ = (id) => document.getElementById(id);
const kClipScale = 3;

export function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

function clipTypes() {
  const types = ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm', 'video/mp4'];
  return types.filter((type) => typeof MediaRecorder !== 'undefined' && MediaRecorder.isTypeSupported(type));
}

export class Clips {
  constructor({session, screen, runner, api, say, openPanel}) {
    Object.assign(this, {session, screen, runner, api, say, openPanel});
    this.panel = $('clip');
    this.note = $('clip-note');
    this.recorder = null;
    api.addEventListener('partend', () => this.recorder?.finish(true));
  }

  fileStem() {
    const run = this.session.run;
    return run ? `retrace-${run.name}-${this.session.partTime().toFixed(2)}s` : 'retrace';
  }

  screenshot(scaled) {
    if (!this.api.frame) return;
    const {frameCanvas} = this.screen;
    let source = frameCanvas;
    let suffix = '';
    if (scaled) {
      const {width, height} = this.screen.size();
      source = document.createElement('canvas');
      source.width = width;
      source.height = height;
      const context = source.getContext('2d');
      context.imageSmoothingEnabled = false;
      context.drawImage(frameCanvas, 0, 0, source.width, source.height);
      suffix = width % 320 === 0 && width * 3 === height * 4 ? `-x${width / 320}` : `-${width}x${height}`;
    }
    const name = `${this.fileStem()}${suffix}.png`;
    source.toBlob((blob) => {
      download(blob, name);
      this.say(`Saved ${name}`);
    }, 'image/png');
  }

  recording() { return this.recorder !== null; }

  // Each painted frame goes to the clip being recorded.
  painted() { this.recorder?.paint(); }

  record(index, from, to) {
    if (this.recorder) this.recorder.finish(false);
    const types = clipTypes();
    if (!types.length) {
      this.note.textContent = 'This browser cannot record video.';
      return;
    }
    const part = this.session.parts[index];
    const name = `retrace-${part.name}-${from.toFixed(1)}-${to.toFixed(1)}s.${types[0].includes('mp4') ? 'mp4' : 'webm'}`;
    this.recorder = this.recorderOf(types[0], name, index, to);
    this.panel.classList.add('recording');
    this.note.textContent = `Recording ${part.name} from ${from.toFixed(1)} s to ${to.toFixed(1)} s…`;
    this.runner.start(index, from, true);
  }

  recorderOf(type, name, index, to) {
    const clips = this;
    const copy = document.createElement('canvas');
    copy.width = 320 * kClipScale;
    copy.height = 240 * kClipScale;
    const context = copy.getContext('2d', {alpha: false});
    context.imageSmoothingEnabled = false;
    const stream = copy.captureStream(0);
    const track = stream.getVideoTracks()[0];
    const media = new MediaRecorder(stream, {mimeType: type, videoBitsPerSecond: 8_000_000});
    const chunks = [];
    media.ondataavailable = (event) => event.data.size && chunks.push(event.data);
    media.onstop = () => {
      if (!clips.recorder || clips.recorder.media !== media) return;
      const keep = clips.recorder.keep;
      clips.finished();
      if (!keep) {
        clips.say('Clip cancelled');
        return;
      }
      download(new Blob(chunks, {type: type.split(';')[0]}), name);
      clips.say(`Saved ${name}`);
      clips.note.textContent = `Saved ${name}`;
    };
    return {
      media, keep: true, index, to, started: false,
      paint() {
        const r = clips.session.run;
        if (!r || r.index !== this.index) {
          this.finish(true);
          return;
        }
        if (!this.started) {
          if (r.phase !== 'play') return;
          this.started = true;
          media.start();
        }
        context.drawImage(clips.screen.frameCanvas, 0, 0, copy.width, copy.height);
        track.requestFrame();
        if (clips.session.partTime() >= this.to) this.finish(true);
      },
      finish(keep) {
        this.keep = keep;
        if (media.state !== 'inactive') media.stop();
        else if (clips.recorder === this) clips.finished();
      },
    };
  }

  finished() {
    this.recorder = null;
    this.panel.classList.remove('recording');
  }

  // The clip panel: this part, or a span of it.
  wire() {
    $('clip-open').addEventListener('click', () => {
      const {session} = this;
      if (this.panel.hidden) this.openPanel(this.panel, null);
      else this.panel.hidden = true;
      const part = session.parts[session.currentIndex()];
      $('clip-from').value = session.run ? session.partTime().toFixed(1) : '0';
      $('clip-to').value = String(Math.min(part.span, (session.run ? session.partTime() : 0) + 5).toFixed(1));
    });
    $('clip-close').addEventListener('click', () => {
      this.panel.hidden = true;
    });
    $('clip-part').addEventListener('click', () => {
      const index = this.session.currentIndex();
      this.record(index, 0, this.session.parts[index].span);
    });
    $('clip-span').addEventListener('click', () => {
      const index = this.session.currentIndex();
      const from = Number($('clip-from').value);
      const to = Number($('clip-to').value);
      if (!(from >= 0) || !(to > from)) {
        this.note.textContent = 'The span must end after it starts.';
        return;
      }
      this.record(index, from, Math.min(to, this.session.parts[index].span));
    });
  }
}
