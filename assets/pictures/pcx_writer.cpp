/*
 * Repackages an indexed image as the formats library's picture, which does the actual encoding.
 */
#include "pcx_writer.h"

#include "assets/formats/bytes.h"
#include "assets/formats/pcx.h"

namespace pictures {

std::vector<std::uint8_t> EncodePcx(const IndexedImage& image) {
  formats::Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.pixels = image.pixels;
  // The palette becomes flat r, g, b triples, so entry 5 fills elements 15 to 17.
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    picture.palette[3 * i] = image.palette[i].r;
    picture.palette[3 * i + 1] = image.palette[i].g;
    picture.palette[3 * i + 2] = image.palette[i].b;
  }
  formats::PcxHeaderExtras header;
  header.first_16_colours = true;
  return formats::EncodePcx(picture, header);
}

// Encoding finishes before WriteFileBytes is called, so an image that EncodePcx rejects leaves
// path untouched.
void WritePcx(const std::filesystem::path& path, const IndexedImage& image) {
  formats::WriteFileBytes(path, EncodePcx(image));
}

}  // namespace pictures
