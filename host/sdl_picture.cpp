/*
 * Places the emulated picture in a window and turns its palette indexes into 32-bit pixels;
 * nothing is kept between calls.
 */
#include "host/sdl_picture.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace host {

int FittingScale(int width, int height) {
  // Integer division rounds down: 1000 x 500 gives min(3, 2) = 2, while 300 x 200 gives 0, raised
  // to 1.
  return std::max(1, std::min(width / pc::kScreenWidth, height / pc::kScreenHeight));
}

PictureRect LetterboxRect(int width, int height) {
  const int scale = FittingScale(width, height);
  PictureRect r;
  r.width = pc::kScreenWidth * scale;
  r.height = pc::kScreenHeight * scale;
  // Negative when the picture is wider than the output: (300 - 320) / 2 = -10.
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

void ConvertFrame(std::span<const std::uint8_t, pc::kScreenPixels> pixels, const pc::RgbPalette& palette,
                  void* out, int pitch) {
  // Packed once per call, so each pixel costs one lookup.
  std::array<std::uint32_t, 256> colours;
  for (int i = 0; i < 256; ++i)
    colours[i] = std::uint32_t{palette[i].r} << 16 | std::uint32_t{palette[i].g} << 8 | palette[i].b;
  auto* row_bytes = static_cast<std::uint8_t*>(out);
  std::array<std::uint32_t, pc::kScreenWidth> row;
  // Stepping by `pitch` leaves any padding after a row's 1280 bytes untouched.
  for (int y = 0; y < pc::kScreenHeight; ++y, row_bytes += pitch) {
    const std::uint8_t* source = pixels.data() + y * pc::kScreenWidth;
    for (int x = 0; x < pc::kScreenWidth; ++x) row[x] = colours[source[x]];
    std::memcpy(row_bytes, row.data(), sizeof row);  // `out` need not be aligned for 32 bits
  }
}

}  // namespace host
