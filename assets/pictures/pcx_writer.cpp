#include "pcx_writer.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace pictures {
namespace {

constexpr std::uint8_t kRunFlag = 0xC0;

void PutLittleEndian16(std::vector<std::uint8_t>& out, std::size_t offset, int value) {
  out[offset] = static_cast<std::uint8_t>(value & 0xFF);
  out[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::vector<std::uint8_t> MakeHeader(const IndexedImage& image) {
  std::vector<std::uint8_t> header(kPcxHeaderSize, 0);
  header[0] = 10;  // manufacturer
  header[1] = 5;   // version: 256-colour palette at the end
  header[2] = 1;   // run-length encoded
  header[3] = 8;   // bits per pixel per plane
  PutLittleEndian16(header, 4, 0);                  // xmin
  PutLittleEndian16(header, 6, 0);                  // ymin
  PutLittleEndian16(header, 8, image.width - 1);    // xmax, inclusive
  PutLittleEndian16(header, 10, image.height - 1);  // ymax, inclusive
  PutLittleEndian16(header, 12, 72);                // horizontal dots per inch
  PutLittleEndian16(header, 14, 72);                // vertical dots per inch
  // The 16-colour header palette is unused by 256-colour readers; older ones that look at it
  // at least see the picture's first sixteen colours.
  for (int i = 0; i < 16; ++i) {
    header[16 + 3 * i] = image.palette[i].r;
    header[17 + 3 * i] = image.palette[i].g;
    header[18 + 3 * i] = image.palette[i].b;
  }
  header[65] = 1;                               // colour planes
  PutLittleEndian16(header, 66, image.width);   // bytes per scan line
  PutLittleEndian16(header, 68, 1);             // palette type: colour
  return header;
}

}  // namespace

std::vector<std::uint8_t> EncodePcxLine(const std::uint8_t* line, int length) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(length) + length / 8);
  int x = 0;
  while (x < length) {
    const std::uint8_t value = line[x];
    int run = 1;
    while (x + run < length && run < kPcxMaxRun && line[x + run] == value) ++run;
    if (run > 1 || value >= kRunFlag) out.push_back(static_cast<std::uint8_t>(kRunFlag | run));
    out.push_back(value);
    x += run;
  }
  return out;
}

std::vector<std::uint8_t> EncodePcx(const IndexedImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.width % 2 != 0 || image.width > 65534 ||
      image.height > 65536 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    throw std::invalid_argument("PCX picture must have an even width and one byte per pixel");
  }
  std::vector<std::uint8_t> out = MakeHeader(image);
  for (int y = 0; y < image.height; ++y) {
    const auto line = EncodePcxLine(&image.pixels[static_cast<std::size_t>(y) * image.width],
                                    image.width);
    out.insert(out.end(), line.begin(), line.end());
  }
  out.push_back(kPcxPaletteMarker);
  for (const Rgb8& c : image.palette) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
  return out;
}

void WritePcx(const std::filesystem::path& path, const IndexedImage& image) {
  const auto bytes = EncodePcx(image);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace pictures
