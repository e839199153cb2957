// The display's timing and the show's clock: dot-clock ticks, retraces, the parts' spans
// and the moments in them. Pure arithmetic (tested in tests/web/unit/).

export const kTicksPerSecond = 25175000;
export const kTicksPerMs = kTicksPerSecond / 1000;
export const kTicksPerFrame = 420000;
export const kCompositionDelay = 35 * 800;
// The credits run until a key; the seek bar gives them this much room.
export const kOpenEndedSeconds = 40;

// The moment (in ticks) at which the frame of retrace `retrace` is composed.
export const compositionTicks = (retrace) => retrace * kTicksPerFrame + kCompositionDelay;

// The parts that play, in order, from the list of programs: [{name, title, length, span,
// start}]; a part without a length (it waits for a key) spans kOpenEndedSeconds.
export function partsOf(manifest, names) {
  let start = 0;
  return names.map((name) => {
    const entry = manifest.programs[name];
    const length = typeof entry.length === 'number' ? entry.length : null;
    const part = {name, title: entry.shows ?? '', length, span: length ?? kOpenEndedSeconds, start};
    start += part.span;
    return part;
  });
}

export function showLength(parts) {
  const last = parts[parts.length - 1];
  return last ? last.start + last.span : 0;
}

// The part and the time in it of a moment of the show.
export function partAt(parts, seconds) {
  const t = Math.max(0, seconds);
  for (let i = 0; i < parts.length; ++i) {
    if (t < parts[i].start + parts[i].span || i === parts.length - 1) return {index: i, time: t - parts[i].start};
  }
  return {index: 0, time: 0};
}
