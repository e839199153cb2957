// Feeds every input to curtain::Pcx::load as a picture file and checks the outcome
// against a decoding made straight from the format: success exactly when the pixel stream
// yields 64000 pixels and the last 768 bytes can be read, then the same pixels, palette and
// header; on failure the previous palette stays.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "curtain/pcx.h"
#include "fuzz/fuzz_support.h"

namespace {

using curtain::IMAGE_SIZE;
using curtain::PALETTE_SIZE;
using curtain::PCX_HEADER_SIZE;

struct Decoded {
  bool ok = false;
  std::uint8_t image[IMAGE_SIZE];
  std::uint8_t palette[PALETTE_SIZE];
};
Decoded Expected;

// Run-length decoding of the pixel stream after the header: a byte 0xC0 + n repeats the
// next byte n times (n = 0 means 256); any other byte is one pixel. Left out of the
// coverage feedback: only the reader's branches should guide the fuzzer.
FUZZ_NO_COVERAGE void Decode(const std::uint8_t* data, std::size_t size, Decoded& d) {
  d.ok = false;
  std::size_t pos = PCX_HEADER_SIZE;
  std::size_t produced = 0;
  while (produced < static_cast<std::size_t>(IMAGE_SIZE)) {
    if (pos >= size) return;
    std::uint8_t b = data[pos++];
    std::size_t copies = 1;
    if (b >= 0xC0) {
      copies = (b & 0x3F) == 0 ? 256 : (b & 0x3F);
      if (pos >= size) return;
      b = data[pos++];
    }
    copies = std::min(copies, static_cast<std::size_t>(IMAGE_SIZE) - produced);
    std::memset(d.image + produced, b, copies);
    produced += copies;
  }
  if (size < static_cast<std::size_t>(PALETTE_SIZE)) return;
  for (int c = 0; c < PALETTE_SIZE; ++c) d.palette[c] = data[size - PALETTE_SIZE + c] >> 2;
  d.ok = true;
}

fuzz::MemoryFile* Input;
curtain::Pcx Loader;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Input = new fuzz::MemoryFile;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input->Write(data, size);
  curtain::pcx_struct pcx;
  std::memset(&pcx, 0, sizeof pcx);
  std::memset(pcx.palette, 0x5A, sizeof pcx.palette);  // the previous picture's palette
  unsigned char* const cimage = reinterpret_cast<unsigned char*>(&pcx);  // never touched
  pcx.cimage = cimage;
  pcx.clength = 4321;

  const int result = Loader.load(Input->path(), &pcx);
  Decode(data, size, Expected);
  const Decoded& expected = Expected;
  fuzz::Check(pcx.cimage == cimage && pcx.clength == 4321, "the reader touched the unused fields");

  if (expected.ok) {
    fuzz::Check(result == 0, "a readable picture failed to load");
    fuzz::Check(pcx.image != nullptr, "a loaded picture has no pixels");
    fuzz::Check(std::memcmp(pcx.image, expected.image, IMAGE_SIZE) == 0,
                "the pixels differ from the run-length stream");
    fuzz::Check(std::memcmp(pcx.palette, expected.palette, PALETTE_SIZE) == 0,
                "the palette differs from the file's last 768 bytes");
    const curtain::pcx_header& h = pcx.header;
    fuzz::Check(h.manufacturer == data[0] && h.encoding == data[2] && h.xmax == fuzz::Le16(data + 8) &&
                    h.bytes_per_line == fuzz::Le16(data + 66) && h.filler[57] == data[127],
                "the header differs from the file's first 128 bytes");
  } else {
    fuzz::Check(result == -1, "a broken picture loaded");
    for (unsigned char c : pcx.palette) fuzz::Check(c == 0x5A, "a failed load changed the palette");
  }
  std::free(pcx.image);  // the caller owns every buffer, also a partly decoded one
  return 0;
}
