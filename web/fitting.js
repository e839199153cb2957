// Where the picture lies in a room, on whole device pixels: at the largest whole number of
// device pixels per emulated pixel (the default, exact), or filling the room (the largest 4:3
// picture it holds, each emulated pixel a block of whole device pixels, a column or row one
// wider where needed). Pure (tested in tests/web/unit/).

// room: {width, height} in CSS pixels; ratio: device pixels per CSS pixel. Gives the scale
// and the offset {x, y} in device pixels.
export function fitScale(room, ratio) {
  const scale = Math.max(1, Math.floor(Math.min(room.width * ratio / 320, room.height * ratio / 240)));
  const x = Math.floor((room.width * ratio - 320 * scale) / 2);
  const y = Math.floor((room.height * ratio - 240 * scale) / 2);
  return {scale, x, y};
}

// The picture's {width, height} in device pixels and its offset {x, y}: the whole scale's,
// or with `fill` the largest 4:3 one (never smaller than the whole scale's).
export function fitPicture(room, ratio, fill) {
  const whole = fitScale(room, ratio);
  const roomWidth = Math.floor(room.width * ratio);
  const roomHeight = Math.floor(room.height * ratio);
  let width = 320 * whole.scale;
  let height = 240 * whole.scale;
  if (fill && roomWidth * 3 >= roomHeight * 4) {
    height = Math.max(height, roomHeight);
    width = Math.max(width, Math.min(roomWidth, Math.round(height * 4 / 3)));
  } else if (fill) {
    width = Math.max(width, roomWidth);
    height = Math.max(height, Math.min(roomHeight, Math.round(width * 3 / 4)));
  }
  return {width, height, x: Math.floor((room.width * ratio - width) / 2), y: Math.floor((room.height * ratio - height) / 2)};
}
