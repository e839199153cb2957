// Two small but complete pictures for running the whole program: every pixel value and
// palette component is known, so every frame the program shows can be predicted.
#pragma once

#include <cstdint>

#include "tests/curtain/pcx_fixture.h"

namespace curtain_test {

struct TestPicture {
  Bytes pixels;    // 64000 colour indexes, row by row
  Bytes palette8;  // 768 bytes of 8-bit components, as stored in the file
  Bytes file() const { return PcxFile(EncodePixels(pixels), palette8); }
  Bytes palette6() const { return ShiftedRight2(palette8); }
};

// 16 x 8 blocks in 128 colour pairs (all 256 indexes), checkered inside each block. Entry 0
// is green, not black, so the 40 rows below the picture show green.
inline TestPicture BlocksPicture() {
  TestPicture p{Bytes(kPixels), Bytes(768)};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int block = x / 20 + (y / 25) * 16;
      p.pixels[y * 320 + x] = static_cast<std::uint8_t>(block * 2 + ((x / 4 + y / 4) & 1));
    }
  }
  for (int i = 0; i < 256; ++i) {
    p.palette8[3 * i] = static_cast<std::uint8_t>(i);
    p.palette8[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
    p.palette8[3 * i + 2] = static_cast<std::uint8_t>((i * 37) & 0xFF);
  }
  return p;
}

// Rings around the centre of the picture in a grey ramp; entry 0 is a dark purple.
inline TestPicture RingsPicture() {
  TestPicture p{Bytes(kPixels), Bytes(768)};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int dx = x - 160, dy = y - 100;
      p.pixels[y * 320 + x] = static_cast<std::uint8_t>((dx * dx + dy * dy) / 48 & 0xFF);
    }
  }
  for (int i = 0; i < 256; ++i) {
    const int grey = (i * 5) & 0xFF;
    p.palette8[3 * i] = p.palette8[3 * i + 1] = p.palette8[3 * i + 2] = static_cast<std::uint8_t>(grey);
  }
  p.palette8[0] = 40;
  p.palette8[1] = 0;
  p.palette8[2] = 80;
  return p;
}

}  // namespace curtain_test
