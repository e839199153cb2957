// The address of a moment: #NAME@SECONDS, #NAME or #@SECONDS (from the show's start), then
// &own=DATA: the part's own data, deflated and in base64url. Pure (tested in tests/web/unit/).
import {partAt} from './timing.js';

export const kOwnParameter = 'own=';

// The address of `seconds` in part `name`, to a tenth, with your data's fragment if any.
export function formatAddress(name, seconds, fragment) {
  return `#${name}@${Math.floor(seconds * 10) / 10}${fragment ? `&${kOwnParameter}${fragment}` : ''}`;
}

// Gives {index, time, own} (own: the DATA text, or null), or null for no address of the show.
export function parseAddress(hash, parts) {
  const [where, ...rest] = hash.split('&');
  let m;
  try {
    m = /^#([a-z]*)(?:@(\d+(?:\.\d*)?))?$/.exec(decodeURIComponent(where));
  } catch {
    return null;  // not an address of the show (a broken escape)
  }
  if (!m || (!m[1] && m[2] === undefined)) return null;
  const ownText = rest.find((item) => item.startsWith(kOwnParameter));
  const own = ownText === undefined ? null : ownText.slice(kOwnParameter.length);
  const seconds = m[2] === undefined ? 0 : Number(m[2]);
  if (!m[1]) return {...partAt(parts, seconds), own};
  const index = parts.findIndex((p) => p.name === m[1]);
  return index < 0 ? null : {index, time: seconds, own};
}
