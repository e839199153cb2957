// Small PCX files for the tests, written byte by byte: a 128-byte header of a 320 x 200,
// 8-bit, one-plane picture, the given pixel stream, the marker byte 12 and a 768-byte
// palette of 8-bit components.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace curtain_test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int kPixels = 64000;

inline Bytes PcxHeader() {
  Bytes h(128, 0);
  auto put16 = [&](int at, int v) {
    h[at] = static_cast<std::uint8_t>(v & 0xFF);
    h[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  };
  h[0] = 10;  // manufacturer
  h[1] = 5;   // version
  h[2] = 1;   // run-length encoding
  h[3] = 8;   // bits per pixel
  put16(8, 319);
  put16(10, 199);
  put16(12, 320);
  put16(14, 200);
  h[65] = 1;  // one plane
  put16(66, 320);
  put16(68, 1);
  return h;
}

// A run-length encoding of `pixels`: runs of up to 63, and single values below 0xC0 as
// themselves. Runs go on across scan lines, as the reader expects.
inline Bytes EncodePixels(const Bytes& pixels) {
  Bytes out;
  for (std::size_t i = 0; i < pixels.size();) {
    std::size_t n = 1;
    while (i + n < pixels.size() && n < 63 && pixels[i + n] == pixels[i]) ++n;
    if (n > 1 || pixels[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | n));
    out.push_back(pixels[i]);
    i += n;
  }
  return out;
}

// The whole file: header, pixel stream, optionally the marker, and the palette.
inline Bytes PcxFile(const Bytes& stream, const Bytes& palette8, bool marker = true) {
  Bytes file = PcxHeader();
  file.reserve(file.size() + stream.size() + 1 + palette8.size());
  file.insert(file.end(), stream.begin(), stream.end());
  if (marker) file.push_back(12);
  file.insert(file.end(), palette8.begin(), palette8.end());
  return file;
}

// A palette of 8-bit components with every value 0..255 somewhere in it.
inline Bytes RampPalette() {
  Bytes p(768);
  for (int i = 0; i < 768; ++i) p[i] = static_cast<std::uint8_t>((i * 7 + i / 3) & 0xFF);
  return p;
}

inline Bytes ShiftedRight2(const Bytes& palette8) {
  Bytes p(palette8.size());
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = palette8[i] >> 2;
  return p;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace curtain_test
