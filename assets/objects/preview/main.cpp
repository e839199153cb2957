// Renders every n-th frame of each object sequence to PNG, for looking at the objects
// along their paths:  objects_preview <folder with the object files> <out folder> [n] [file]
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "assets/objects/preview/sequences.h"

namespace {

// Returns false when the file can't be opened, when libpng reports an error or when closing fails.
bool WritePng(const std::filesystem::path& path, const std::vector<std::uint8_t>& pixels,
              const std::array<std::uint8_t, 768>& palette) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to here, so this has to be set up before the first
  // write call; the branch then frees both structs and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, objects::preview::kWidth, objects::preview::kHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; i++) {
    // Palette channels run from 0 to 63. Copying the top two bits into the bottom ones fills the
    // 8-bit range, so 63 becomes 252 | 3 = 255 and 0 stays 0.
    auto widen = [](std::uint8_t v) { return static_cast<png_byte>((v << 2) | (v >> 4)); };
    colours[i] = {widen(palette[3 * i]), widen(palette[3 * i + 1]), widen(palette[3 * i + 2])};
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < objects::preview::kHeight; y++) {
    png_write_row(png, const_cast<png_bytep>(pixels.data() + y * objects::preview::kWidth));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only on closing, so a full disk can first show up here.
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <object folder> <out folder> [every n-th frame] [object file]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path in = argv[1], out = argv[2];
  const int every = argc > 3 ? std::stoi(argv[3]) : 10;
  const std::string only = argc > 4 ? argv[4] : "";
  std::filesystem::create_directories(out);
  const auto palette = objects::preview::ShowPalette();
  try {
    for (const auto& sequence : objects::preview::ShowSequences()) {
      if (!only.empty() && sequence.file != only) continue;
      formats::TslObject object = formats::ReadTslFile(in / sequence.file);
      // The shift is made once, before the frame loop, because every pose of the sequence is drawn
      // from this one object.
      if (sequence.shifts_pivot) objects::preview::ShiftCarPivot(object);
      const std::string stem = std::filesystem::path(sequence.file).stem().string();
      for (std::size_t f = 0; f < sequence.poses.size(); f += static_cast<std::size_t>(every)) {
        char name[64];
        // The number is the index of the pose, not a count of images: a step of 10 gives 0000,
        // 0010, 0020.
        std::snprintf(name, sizeof name, "%s_%04zu.png", stem.c_str(), f);
        if (!WritePng(out / name, objects::preview::Render(object, sequence.poses[f]), palette)) {
          std::fprintf(stderr, "cannot write %s\n", (out / name).c_str());
          return 1;
        }
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
