// Makes the show's icon from a frame: the middle of a 320 x 240 frame PNG (written by
// --frames) on a black 256 x 256 square, as a true-colour PNG.
//   make_icon FRAME.png ICON.png
#include <png.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_icon FRAME.png ICON.png\n", stderr);
    return 2;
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
  constexpr int kSide = 256;
  std::vector<unsigned char> icon(kSide * kSide * 3);  // black
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < kSide; ++x)
      for (int c = 0; c < 3; ++c) icon[((y + 8) * kSide + x) * 3 + c] = frame[(y * 320 + x + 32) * 3 + c];
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = kSide;
  out.height = kSide;
  out.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&out, argv[2], 0, icon.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
