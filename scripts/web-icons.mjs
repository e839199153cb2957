// The page's app icons, PNG pictures of the favicon (web/favicon.svg, a picture of
// whole-pixel rectangles) at the sizes the web app manifest names: each of its pixels a
// square block, so that the icon is as sharp as the favicon. scripts/assemble-site.mjs calls
// iconPngs; on its own it writes icon-SIZE.png files:
//   node scripts/web-icons.mjs FAVICON.svg OUT_DIR SIZE...
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {encodePng} from './rgb-png.mjs';

// The favicon's rectangles, each with its colour.
function rectsOf(svg, svgPath) {
  const viewBox = /viewBox="0 0 (\d+) (\d+)"/.exec(svg);
  if (!viewBox || viewBox[1] !== viewBox[2]) throw new Error(`${svgPath}: no square viewBox`);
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
  return {side: Number(viewBox[1]), rects};
}

// The icons of the favicon `svg` at `sizes`: [name, PNG bytes] with names icon-SIZE.png.
export function iconPngs(svg, sizes, svgPath = 'favicon.svg') {
  const {side, rects} = rectsOf(svg, svgPath);
  return sizes.map(Number).map((size) => {
    if (!(size % side === 0)) throw new Error(`${size} is not a multiple of the favicon's ${side} pixels`);
    const block = size / side;
    // The favicon's rectangles, later ones over earlier ones, each pixel a square block.
    const rgbAt = (x, y) => {
      const [px, py] = [Math.floor(x / block), Math.floor(y / block)];
      return rects.findLast((r) => px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height)?.rgb ?? [0, 0, 0];
    };
    return [`icon-${size}.png`, Buffer.from(encodePng(size, size, rgbAt))];
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [svgPath, outDir, ...sizes] = process.argv.slice(2);
  for (const [name, bytes] of iconPngs(fs.readFileSync(svgPath, 'utf8'), sizes, svgPath)) {
    fs.writeFileSync(path.join(outDir, name), bytes);
  }
}
