// The picture: the programs paint their 320 x 240 frames in a canvas of that size; the
// page's canvas, sized in device pixels, shows it at a whole scale, so that every frame is
// exact at any pixel ratio, or filling the stage (fitting.js; nearest-neighbour drawing makes
// each emulated pixel a block of whole device pixels). The first screen shows a still of the
// show until a part plays.
import {fitPicture} from './fitting.js';
import {siteFile} from './site-files.js';

export class Screen {
  // changed(fill): the fill control follows.
  constructor(canvas, stage, changed) {
    this.canvas = canvas;
    this.stage = stage;
    this.changed = changed;
    this.fill = false;
    this.frameCanvas = document.createElement('canvas');
    this.frameCanvas.width = 320;
    this.frameCanvas.height = 240;
    this.frameContext = this.frameCanvas.getContext('2d', {alpha: false});
    this.screenContext = canvas.getContext('2d', {alpha: false});
  }

  paint() {
    this.screenContext.imageSmoothingEnabled = false;
    this.screenContext.drawImage(this.frameCanvas, 0, 0, this.canvas.width, this.canvas.height);
  }

  clear() {
    this.frameContext.fillStyle = '#000';
    this.frameContext.fillRect(0, 0, 320, 240);
    this.paint();
  }

  frameImage() { return this.frameContext.getImageData(0, 0, 320, 240); }
  putFrame(pixels) { this.frameContext.putImageData(pixels, 0, 0); }

  // The picture's size in device pixels.
  size() { return {width: this.canvas.width, height: this.canvas.height}; }

  toggleFill() {
    this.fill = !this.fill;
    this.fit();
    this.changed(this.fill);
  }

  // The canvas holds the picture's device pixels and covers exactly those, centred on whole
  // device pixels. Layout rounds lengths to 1/64 of a CSS pixel (1280 device pixels at a
  // ratio of 3 would come out as 1279.97), so the canvas is laid out at its size in device
  // pixels and scaled down by the ratio, which a transform does exactly.
  fit() {
    const ratio = window.devicePixelRatio || 1;
    const {width, height, x, y} = fitPicture(this.stage.getBoundingClientRect(), ratio, this.fill);
    const canvas = this.canvas;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    canvas.style.transform = `translate(${x / ratio}px, ${y / ratio}px) scale(${1 / ratio})`;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      this.paint();
    }
  }

  // Shows still.png unless `stillWanted()` says a part has begun meanwhile.
  showStill(stillWanted) {
    const still = new Image();
    still.onload = () => {
      if (!stillWanted()) return;
      this.frameContext.drawImage(still, 0, 0, 320, 240);
      this.paint();
    };
    still.src = siteFile('still.png');
  }
}
