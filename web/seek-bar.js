// The seek bar and the time beside it. The bar follows the pointer itself (mouse, finger or
// pen): its frame takes the pointer, the bar never sees it, so the browser never moves the
// bar as well. While it is held, the bar and the time show the target and its part, and the
// seek happens on release; the playing position never moves the bar meanwhile. Scripts and
// assistive technology that set the bar's value still seek on its change event, and hear
// the part and the time (aria-valuetext), not a number. Times are in the show's one
// notation (time-notation.js).

const $ = (id) => document.getElementById(id);

export class SeekBar {
  // afterUpdate(): the address and the information follow the time.
  constructor({session, transport, controls, notation, afterUpdate}) {
    Object.assign(this, {session, transport, controls, notation, afterUpdate});
    this.bar = $('seek');
    this.frame = $('seek-wrap');
    this.preview = $('seek-preview');
    this.timeLabel = $('time');
    this.drag = null;  // {pointerId} while a pointer holds the bar
    this.lastText = '';
  }

  get dragging() { return this.drag !== null; }

  // "1:10.5 / 4:13" of a moment of the show; + when the show's end waits for a key.
  timeText(seconds) {
    const {session, notation} = this;
    const {parts} = session;
    return `${notation.format(seconds, 1)} / ${notation.format(session.showLength(), 0)}${parts.at(-1)?.length === null ? '+' : ''}`;
  }

  // What a screen reader says of a moment: the part and the time in it, then the show's.
  spokenText(seconds) {
    const {session, notation} = this;
    if (!session.parts.length) return notation.format(0, 0);
    const {index, time} = session.partAt(seconds);
    return `${session.parts[index].name} ${notation.format(time, 1)}, ${notation.format(seconds, 1)} of ${notation.format(session.showLength(), 0)}`;
  }

  // The time display follows the show (the bar too, unless it is held).
  update() {
    const t = this.session.showTime();
    const text = this.timeText(t);
    if (text !== this.lastText && this.drag === null) {
      this.lastText = text;
      this.timeLabel.textContent = text;
      this.bar.value = String(t);
      this.bar.setAttribute('aria-valuetext', this.spokenText(t));
      this.controls.refresh();
    }
    this.afterUpdate();
  }

  // The time display shows the show again, from now on.
  redraw() {
    this.lastText = '';
    this.update();
  }

  valueAt(event) {
    const box = this.bar.getBoundingClientRect();
    const fraction = Math.min(1, Math.max(0, (event.clientX - box.left) / box.width));
    return fraction * Number(this.bar.max);
  }

  showPreview(seconds) {
    const {bar, preview, session} = this;
    const {index, time} = session.partAt(seconds);
    this.timeLabel.textContent = this.timeText(seconds);
    preview.textContent = `${session.parts[index].name} ${this.notation.format(time, 1)}`;
    bar.setAttribute('aria-valuetext', this.spokenText(seconds));
    preview.hidden = false;
    const box = bar.getBoundingClientRect();
    const controls = this.controls.bar;
    const left = box.left - controls.getBoundingClientRect().left + box.width * (seconds / Number(bar.max));
    const half = preview.offsetWidth / 2;
    preview.style.left = `${Math.min(controls.clientWidth - half, Math.max(half, left))}px`;
    bar.title = preview.textContent;
  }

  moveTo(event) {
    this.bar.value = String(this.valueAt(event));
    this.showPreview(Number(this.bar.value));
  }

  wirePointer() {
    const {frame} = this;
    frame.addEventListener('pointerdown', (event) => {
      if (!this.session.parts.length || (event.pointerType === 'mouse' && event.button !== 0)) return;
      event.preventDefault();
      frame.setPointerCapture(event.pointerId);
      this.drag = {pointerId: event.pointerId};
      this.controls.show();
      this.moveTo(event);
    });
    frame.addEventListener('pointermove', (event) => {
      if (this.drag?.pointerId === event.pointerId) this.moveTo(event);
    });
    frame.addEventListener('pointerup', (event) => {
      if (this.drag?.pointerId !== event.pointerId) return;
      const seconds = Number(this.bar.value);  // where the last move left it
      this.drag = null;
      this.preview.hidden = true;
      this.transport.seekShow(seconds);
      this.redraw();  // the target, from now on
      this.controls.show();
    });
    frame.addEventListener('pointercancel', (event) => {
      if (this.drag?.pointerId !== event.pointerId) return;
      this.drag = null;
      this.preview.hidden = true;
      this.redraw();
    });
  }

  wire() {
    this.wirePointer();
    this.bar.addEventListener('input', () => {
      if (this.drag === null) this.showPreview(Number(this.bar.value));
    });
    this.bar.addEventListener('change', () => {
      if (this.drag !== null) return;
      this.preview.hidden = true;
      this.transport.seekShow(Number(this.bar.value));
      this.bar.blur();
    });
  }
}
