// The address of a moment: #NAME@TIME, #NAME or #@TIME (from the show's start), in the show's
// one time notation (time-notation.js: SECONDS or M:SS.s), then &paused when it opens paused
// and &own=DATA, the part's own data, deflated and in base64url. Pure (tested in
// tests/web/unit/).
import {partAt} from './timing.js';

export const kOwnParameter = 'own=';
export const kPausedParameter = 'paused';

// The shortest time in the notation that lands in [fromTicks, toTicks) once read back as
// the page reads it (whole ticks, rounded): a frame's span gives that frame's address.
export function shortestTime(notation, fromTicks, toTicks, ticksPerSecond) {
  const fromMicro = Math.ceil(fromTicks / ticksPerSecond * 1e6 - 1e-6);
  for (let decimals = 1; decimals <= 6; ++decimals) {
    const unit = 10 ** (6 - decimals);
    const text = notation.format(Math.ceil(fromMicro / unit) * unit / 1e6, decimals);
    const ticks = Math.round(notation.parse(text).seconds * ticksPerSecond);
    if (ticks >= fromTicks && ticks < toTicks) return text;
  }
  return notation.format(fromMicro / 1e6, 6);
}

// The address of `time` (its text) in part `name`, paused or not, with your data's fragment.
export function formatAddress({name, time, paused, fragment}) {
  return `#${name}@${time}${paused ? `&${kPausedParameter}` : ''}${fragment ? `&${kOwnParameter}${fragment}` : ''}`;
}

// Gives {index, time, paused, own} (own: the DATA text, or null), or null for no address of
// the show.
export function parseAddress(notation, hash, parts) {
  const [where, ...rest] = hash.split('&');
  let text;
  try {
    text = decodeURIComponent(where);
  } catch {
    return null;  // not an address of the show (a broken escape)
  }
  if (!text.startsWith('#') || text.length < 2) return null;
  text = text.slice(1);
  let name = text;
  let seconds = 0;
  if (text.includes('@')) {
    const at = text.startsWith('@') ? notation.parse(text.slice(1)) : notation.parse(text);
    if (!at || (text.startsWith('@') && at.part !== '')) return null;
    name = at.part;
    seconds = at.seconds;
  }
  const ownText = rest.find((item) => item.startsWith(kOwnParameter));
  const own = ownText === undefined ? null : ownText.slice(kOwnParameter.length);
  const paused = rest.includes(kPausedParameter);
  if (!name) return {...partAt(parts, seconds), paused, own};
  const index = parts.findIndex((p) => p.name === name);
  return index < 0 ? null : {index, time: seconds, paused, own};
}
