// Writes the page's app icons, PNG pictures of the favicon (web/favicon.svg, a picture of
// whole-pixel rectangles) at the sizes the web app manifest names: each of its pixels a
// square block, so that the icon is as sharp as the favicon.
//   node scripts/web-icons.mjs FAVICON.svg OUT_DIR SIZE...
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [svgPath, outDir, ...sizes] = process.argv.slice(2);
const svg = fs.readFileSync(svgPath, 'utf8');
const viewBox = /viewBox="0 0 (\d+) (\d+)"/.exec(svg);
if (!viewBox || viewBox[1] !== viewBox[2]) throw new Error(`${svgPath}: no square viewBox`);
const side = Number(viewBox[1]);
const rects = [...svg.matchAll(/<rect\b([^>]*)\/>/g)].map(([, attributes]) => {
  const value = (name, otherwise) => {
    const m = new RegExp(`\\b${name}="([^"]*)"`).exec(attributes);
    return m ? m[1] : otherwise;
  };
  let fill = /^#([0-9a-f]{6}|[0-9a-f]{3})$/i.exec(value('fill', ''))?.[1];
  if (!fill) throw new Error(`${svgPath}: a rectangle without a #rrggbb or #rgb fill`);
  if (fill.length === 3) fill = [...fill].map((digit) => digit + digit).join('');
  return {x: Number(value('x', 0)), y: Number(value('y', 0)), width: Number(value('width')), height: Number(value('height')),
          rgb: [0, 2, 4].map((i) => parseInt(fill.slice(i, i + 2), 16))};
});

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const out = Buffer.alloc(8 + data.length + 4);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(crc(body), 8 + data.length);
  return out;
}

for (const size of sizes.map(Number)) {
  if (!(size % side === 0)) throw new Error(`${size} is not a multiple of the favicon's ${side} pixels`);
  const block = size / side;
  const raw = Buffer.alloc(size * (1 + size * 3));  // each row: filter 0, then red, green, blue
  for (const {x, y, width, height, rgb} of rects) {
    for (let row = y * block; row < (y + height) * block; ++row) {
      for (let column = x * block; column < (x + width) * block; ++column) raw.set(rgb, row * (1 + size * 3) + 1 + column * 3);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per sample
  header[9] = 2;  // red, green, blue
  const png = Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                             chunk('IDAT', zlib.deflateSync(raw, {level: 9})), chunk('IEND', Buffer.alloc(0))]);
  fs.writeFileSync(path.join(outDir, `icon-${size}.png`), png);
}
