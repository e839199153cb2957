// Pictures for the converter: the browser decodes a picture and the tool gets its pixels
// (red, green, blue, alpha) as a PAM. No colour management: the file's values as stored.
// Loaded by the page (textures beside or inside a model) and by the converter's worker
// (a dropped picture, however large, away from the page's thread).
'use strict';

self.RetracePam = {
  // The PAM of a picture blob, or null when the browser cannot decode it.
  async decodePicture(blob) {
    let bitmap;
    try {
      bitmap = await createImageBitmap(blob, {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    } catch {
      return null;
    }
    const {width, height} = bitmap;
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d', {colorSpace: 'srgb'});
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    const pixels = context.getImageData(0, 0, width, height).data;
    const header = new TextEncoder().encode(
      `P7\nWIDTH ${width}\nHEIGHT ${height}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n`);
    const pam = new Uint8Array(header.length + pixels.length);
    pam.set(header, 0);
    pam.set(pixels, header.length);
    return pam;
  },
};
