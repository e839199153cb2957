// Makes the show's icon from a frame: the middle of a 320 x 240 frame PNG (written by
// --frames) on a black 256 x 256 square, as a true-colour PNG; given a smaller SIDE, that
// square averaged down to SIDE x SIDE (each icon pixel the mean of the area it covers).
//   make_icon FRAME.png ICON.png [SIDE]
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSide = 256;

// The square `from` (kSide x kSide, RGB) reduced to side x side by area averaging.
std::vector<unsigned char> Reduce(const std::vector<unsigned char>& from, int side) {
  std::vector<unsigned char> to(static_cast<size_t>(side) * side * 3);
  const double step = static_cast<double>(kSide) / side;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double sum[3] = {0, 0, 0};
      for (int sy = static_cast<int>(y * step); sy < std::min(kSide, static_cast<int>(std::ceil((y + 1) * step))); ++sy) {
        const double wy = std::min<double>(sy + 1, (y + 1) * step) - std::max<double>(sy, y * step);
        for (int sx = static_cast<int>(x * step); sx < std::min(kSide, static_cast<int>(std::ceil((x + 1) * step))); ++sx) {
          const double w = wy * (std::min<double>(sx + 1, (x + 1) * step) - std::max<double>(sx, x * step));
          for (int c = 0; c < 3; ++c) sum[c] += w * from[(static_cast<size_t>(sy) * kSide + sx) * 3 + c];
        }
      }
      for (int c = 0; c < 3; ++c)
        to[(static_cast<size_t>(y) * side + x) * 3 + c] = static_cast<unsigned char>(std::lround(sum[c] / (step * step)));
    }
  return to;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: make_icon FRAME.png ICON.png [SIDE]\n", stderr);
    return 2;
  }
  int side = kSide;
  if (argc == 4) {
    char* end = nullptr;
    const long asked = std::strtol(argv[3], &end, 10);
    if (*argv[3] == '\0' || *end != '\0' || asked < 1 || asked > kSide) {
      std::fprintf(stderr, "make_icon: the side must be 1 to %d, not %s\n", kSide, argv[3]);
      return 2;
    }
    side = static_cast<int>(asked);
  }
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&in, argv[1])) {
    std::fprintf(stderr, "make_icon: cannot read %s: %s\n", argv[1], in.message);
    return 1;
  }
  in.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> frame(PNG_IMAGE_SIZE(in));
  if (in.width != 320 || in.height != 240 || !png_image_finish_read(&in, nullptr, frame.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: %s is not a 320 x 240 frame\n", argv[1]);
    return 1;
  }
  std::vector<unsigned char> icon(kSide * kSide * 3);  // black
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < kSide; ++x)
      for (int c = 0; c < 3; ++c) icon[((y + 8) * kSide + x) * 3 + c] = frame[(y * 320 + x + 32) * 3 + c];
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  if (side != kSide) icon = Reduce(icon, side);
  out.width = side;
  out.height = side;
  out.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&out, argv[2], 0, icon.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
