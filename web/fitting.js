// The largest whole number of device pixels per emulated pixel that fits a room, and where
// the picture lies in it, on whole device pixels. Pure (tested in tests/web/unit/).

// room: {width, height} in CSS pixels; ratio: device pixels per CSS pixel. Gives the scale
// and the offset {x, y} in device pixels.
export function fitScale(room, ratio) {
  const scale = Math.max(1, Math.floor(Math.min(room.width * ratio / 320, room.height * ratio / 240)));
  const x = Math.floor((room.width * ratio - 320 * scale) / 2);
  const y = Math.floor((room.height * ratio - 240 * scale) / 2);
  return {scale, x, y};
}
