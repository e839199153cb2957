// A strict PCX decoder for the tests: unlike the program's reader it decodes scan line by scan
// line and reports any run that reaches past the end of a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures_test {

struct ScanLineDecode {
  std::string error;                 // empty when the stream is well formed
  std::vector<std::uint8_t> pixels;  // width x height, row by row
  std::size_t end = 0;               // offset of the first byte after the pixel data
};

inline int Le16(const std::vector<std::uint8_t>& f, std::size_t at) { return f[at] | (f[at + 1] << 8); }

// Decodes `height` lines of `width` pixels from offset 128, each line ending on a code boundary.
inline ScanLineDecode DecodeScanLines(const std::vector<std::uint8_t>& file, int width, int height) {
  ScanLineDecode d;
  std::size_t at = 128;
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < width) {
      if (at >= file.size()) {
        d.error = "file ends in line " + std::to_string(y);
        return d;
      }
      int count = 1;
      std::uint8_t value = file[at++];
      if (value >= 0xC0) {
        count = value & 0x3F;
        if (count == 0 || at >= file.size()) {
          d.error = "bad run in line " + std::to_string(y);
          return d;
        }
        value = file[at++];
      }
      if (x + count > width) {
        d.error = "run crosses the end of line " + std::to_string(y) + " at x " + std::to_string(x);
        return d;
      }
      d.pixels.insert(d.pixels.end(), count, value);
      x += count;
    }
  }
  d.end = at;
  return d;
}

}  // namespace pictures_test
