// Your own data: the converted files that play in place of the show's own, by part, and
// their form in a link (deflated, in base64url, for the small files the show takes: an object
// of 300 polygons is a few KB). A file read back from a link goes through the tool's check
// before it plays, and may unpack to no more than kOwnLimit bytes. No DOM (tested in
// tests/web/unit/).

export const kOwnLinkLimit = 256 * 1024;  // characters of the fragment
export const kOwnLimit = 1024 * 1024;     // bytes of the file

export class OwnData {
  constructor() {
    this.files = new Map();  // program -> {file, source, bytes, serial, fragment}
    this.serial = 0;         // counts changes: snapshots are of one data
  }

  get(program) { return this.files.get(program); }
  has(program) { return this.files.has(program); }
  get size() { return this.files.size; }
  names() { return [...this.files.keys()]; }

  // What a part's snapshots are of: the part and the data it plays.
  key(program) { return `${program}:${this.files.get(program)?.serial ?? 'own'}`; }

  // Plays `own` ({file, source, bytes, fragment?}) in `program` from now on; gives it back.
  set(program, own) {
    own.serial = ++this.serial;
    this.files.set(program, own);
    return own;
  }

  clear() { this.files.clear(); }

  // {program: {file, source}}, for the page's interface.
  summary() {
    return Object.fromEntries([...this.files].map(([program, {file, source}]) => [program, {file, source}]));
  }
}

// The fragment of a link that carries `bytes`, or null when it would be too long.
export async function packForLink(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const packed = new Uint8Array(await new Response(stream).arrayBuffer());
  let text = '';
  for (let i = 0; i < packed.length; i += 0x8000) text += String.fromCharCode(...packed.subarray(i, i + 0x8000));
  const fragment = btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  return fragment.length <= kOwnLinkLimit ? fragment : null;
}

async function inflateBounded(packed) {
  const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const chunks = [];
  let size = 0;
  try {
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      size += value.length;
      if (size > kOwnLimit) {
        reader.cancel().catch(() => {});
        throw new Error(`it unpacks to more than ${kOwnLimit / 1024} KB, more than any file of the show`);
      }
      chunks.push(value);
    }
  } catch (error) {
    if (error.message.startsWith('it unpacks')) throw error;
    throw new Error('it is damaged (it does not unpack)');
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// The bytes a link's fragment carries; throws with the reason it is refused.
export async function unpackFromLink(fragment) {
  if (fragment.length > kOwnLinkLimit || !/^[A-Za-z0-9_-]*$/.test(fragment) || fragment.length % 4 === 1) {
    throw new Error('it is not data the page wrote');
  }
  const text = atob(fragment.replace(/-/g, '+').replace(/_/g, '/').padEnd(Math.ceil(fragment.length / 4) * 4, '='));
  return inflateBounded(Uint8Array.from(text, (c) => c.charCodeAt(0)));
}
