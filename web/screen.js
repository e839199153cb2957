// The picture: the programs paint their 320 x 240 frames in a canvas of that size; the
// page's canvas, sized in device pixels, shows it at a whole scale, so that every frame is
// exact at any pixel ratio. The first screen shows a still of the show until a part plays.
import {fitScale} from './fitting.js';
import {siteFile} from './site-files.js';

export class Screen {
  constructor(canvas, stage) {
    this.canvas = canvas;
    this.stage = stage;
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

  scale() { return this.canvas.width / 320; }

  // The canvas holds `scale` device pixels per emulated pixel and covers exactly those,
  // centred on whole device pixels. Layout rounds lengths to 1/64 of a CSS pixel (1280 device
  // pixels at a ratio of 3 would come out as 1279.97), so the canvas is laid out at its size
  // in device pixels and scaled down by the ratio, which a transform does exactly.
  fit() {
    const ratio = window.devicePixelRatio || 1;
    const {scale, x, y} = fitScale(this.stage.getBoundingClientRect(), ratio);
    const canvas = this.canvas;
    canvas.style.width = `${320 * scale}px`;
    canvas.style.height = `${240 * scale}px`;
    canvas.style.transform = `translate(${x / ratio}px, ${y / ratio}px) scale(${1 / ratio})`;
    if (canvas.width !== 320 * scale) {
      canvas.width = 320 * scale;
      canvas.height = 240 * scale;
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
