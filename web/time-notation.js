// The one time notation of the show (host/base/time_notation.h), as the programs, the window
// and retrace read and print it: SECONDS, M:SS.s, and PART@ before either. The page runs the
// same code, compiled on its own (time-notation.wasm, no imports of the page's), so that no
// second parser exists. Pure: made from the module's bytes (tested in tests/web/unit/).

const kTextBytes = 64;
const kMicrosecondsPerSecond = 1e6;

export class TimeNotation {
  // Of no use until load() is done: it reads nothing and writes nothing meanwhile.
  constructor() { this.exports = null; }

  // bytes: time-notation.wasm.
  async load(bytes) {
    // A failed assertion in the module would exit: it has none to reach, and says so if it does.
    const imports = {wasi_snapshot_preview1: {proc_exit: (status) => { throw new Error(`time notation exited (${status})`); }}};
    const {instance} = await WebAssembly.instantiate(bytes, imports);
    const {exports} = instance;
    exports._initialize?.();
    this.text = exports.malloc(kTextBytes);
    this.part = exports.malloc(kTextBytes);
    this.exports = exports;
    return this;
  }

  static async fromBytes(bytes) { return new TimeNotation().load(bytes); }

  bytes() { return new Uint8Array(this.exports.memory.buffer); }

  readText(at) {
    const bytes = this.bytes();
    let end = at;
    while (bytes[end] !== 0) ++end;
    return new TextDecoder().decode(bytes.subarray(at, end));
  }

  // {part, seconds} of "TIME" or "PART@TIME" (part '' without one), or null for anything
  // that is not a time.
  parse(text) {
    if (!this.exports) return null;
    const encoded = new TextEncoder().encode(String(text));
    if (encoded.length >= kTextBytes || encoded.includes(0)) return null;
    const bytes = this.bytes();
    bytes.set(encoded, this.text);
    bytes[this.text + encoded.length] = 0;
    const micro = Number(this.exports.retrace_parse_time(this.text, this.part, kTextBytes));
    if (micro < 0) return null;
    return {part: this.readText(this.part), seconds: micro / kMicrosecondsPerSecond, microseconds: micro};
  }

  // M:SS with `decimals` digits (0 to 6), rounded down so that reading it back never lands
  // after `seconds`.
  format(seconds, decimals = 0) {
    if (!this.exports) return '';
    // (a nanosecond up: 21.3 s times a million is 21299999.999999996)
    const micro = Math.floor(Math.max(-1e12, Math.min(1e12, seconds * kMicrosecondsPerSecond)) + 1e-3);
    const length = this.exports.retrace_format_time(micro, decimals, this.text, kTextBytes);
    return length < 0 ? '' : this.readText(this.text);
  }
}
