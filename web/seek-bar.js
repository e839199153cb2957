// The seek bar and the time beside it. The bar follows the pointer itself (mouse, finger or
// pen): its frame takes the pointer, the bar never sees it, so the browser never moves the
// bar as well. While it is held, the bar and the time show the target and its part, and the
// seek happens on release; the playing position never moves the bar meanwhile. Scripts and
// assistive technology that set the bar's value still seek on its change event.
import {clock} from './timing.js';

const $ = (id) => document.getElementById(id);

export class SeekBar {
  // afterUpdate(): the address and the information follow the time.
  constructor({session, transport, controls, afterUpdate}) {
    Object.assign(this, {session, transport, controls, afterUpdate});
    this.bar = $('seek');
    this.frame = $('seek-wrap');
    this.preview = $('seek-preview');
    this.timeLabel = $('time');
    this.drag = null;  // {pointerId} while a pointer holds the bar
    this.lastText = '';
  }

  get dragging() { return this.drag !== null; }

  // The time display follows the show (the bar too, unless it is held).
  update() {
    const {session} = this;
    const t = session.showTime();
    const {parts} = session;
    const text = `${clock(t, true)} / ${clock(session.showLength(), false)}${parts[parts.length - 1]?.length === null ? '+' : ''}`;
    if (text !== this.lastText && this.drag === null) {
      this.lastText = text;
      this.timeLabel.textContent = text;
      this.bar.value = String(t);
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
    this.timeLabel.textContent = `${clock(seconds, true)} / ${clock(session.showLength(), false)}`;
    preview.textContent = `${session.parts[index].name} ${time.toFixed(1)} s`;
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
