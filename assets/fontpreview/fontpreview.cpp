// Draws the scroller's font to PNG files for looking at it closely:
//   glyphs.png   every glyph, its advance shaded, in rows of the character table
//   sample.png   a few lines of text set as the scroller sets them
//   credits.png  the whole credits text, one 16-row band per line
// Usage: fontpreview <output folder>. Not part of the show.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "epilogue/font.h"
#include "image/paletted_png.h"

namespace {

constexpr int kScreenWidth = 320;
// Dark greys of the font palette that mark a glyph's advance in the glyph sheet.
constexpr std::uint8_t kCellShades[2] = {18, 20};

struct Image {
  int width;
  int height;
  std::vector<std::uint8_t> pixels;

  Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
  std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

bool WritePng(const std::filesystem::path& path, const Image& image) {
  std::array<std::uint8_t, 768> palette;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const unsigned char v = epilogue::Font_palette[i];
    palette[i] = static_cast<std::uint8_t>((v << 2) | (v >> 4));
  }
  std::vector<std::uint8_t> png;
  try {
    png = image::EncodeIndexedPng(image.pixels, image.width, image.height, palette);
  } catch (const std::runtime_error&) {
    return false;
  }
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  return std::fclose(file) == 0 && written;
}

// Draws one glyph with its top left corner at (x, y); background pixels take `background`.
int DrawGlyph(Image& image, int x, int y, char character, std::uint8_t background) {
  const signed char* glyph = nullptr;
  std::int16_t width = 0;
  if (!epilogue::FindGlyph(static_cast<signed char>(character), &glyph, &width)) return 0;
  for (int r = 0; r < epilogue::kGlyphRows; ++r) {
    for (int c = 0; c < width; ++c) {
      auto colour = static_cast<std::uint8_t>(glyph[r * width + c]);
      image.at(x + c, y + r) = colour != 0 ? colour : background;
    }
  }
  return width;
}

int TextWidth(std::string_view text) {
  int width = 0;
  for (char character : text) {
    const signed char* glyph = nullptr;
    std::int16_t w = 0;
    if (epilogue::FindGlyph(static_cast<signed char>(character), &glyph, &w)) width += w;
  }
  return width;
}

// Sets lines as the scroller does: each centred, 16 rows apart.
Image SetLines(const std::vector<std::string>& lines) {
  Image image(kScreenWidth, static_cast<int>(lines.size()) * epilogue::kGlyphRows);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    int x = (kScreenWidth - TextWidth(lines[n])) / 2;
    for (char character : lines[n]) {
      x += DrawGlyph(image, x, static_cast<int>(n) * epilogue::kGlyphRows, character, 0);
    }
  }
  return image;
}

Image GlyphSheet() {
  const std::vector<std::string> rows = {
      "ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "abcdefghijklm", "nopqrstuvwxyz",
      "0123456789 !#$&", "()*+,-./:;<=>?", "@[]^_`|",
  };
  constexpr int kGap = 4;
  Image image(kScreenWidth, static_cast<int>(rows.size()) * (epilogue::kGlyphRows + kGap));
  for (std::size_t n = 0; n < rows.size(); ++n) {
    int x = kGap;
    int shade = 0;
    for (char character : rows[n]) {
      int y = static_cast<int>(n) * (epilogue::kGlyphRows + kGap) + kGap / 2;
      x += DrawGlyph(image, x, y, character, kCellShades[shade]) + 1;
      shade ^= 1;
    }
  }
  return image;
}

std::vector<std::string> CreditsLines() {
  std::vector<std::string> lines;
  for (int n = 0; n < epilogue::kScrollTextLines; ++n) {
    std::string line;
    for (int i = 0; i < epilogue::kTextLineBytes; ++i) {
      char character = static_cast<char>(epilogue::ScrollText[n * epilogue::kTextLineBytes + i]);
      if (character == '~') break;
      line += character;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fontpreview <output folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::vector<std::string> sample = {
      "THE QUICK BROWN FOX JUMPS",
      "OVER THE LAZY DOG",
      "The quick brown fox jumps",
      "over the lazy dog.",
      "Sphinx of black quartz,",
      "judge my vow!",
      "0123456789 (1995) [3/4]",
      "^Quoted^ it`s 2 + 2 = 4?",
      "#1 $5 & @home * <a> | b_c;",
      "minimum illumination",
      "HAMBURGEFONSTIV hamburgefonstiv",
  };
  bool ok = WritePng(folder / "glyphs.png", GlyphSheet()) &&
            WritePng(folder / "sample.png", SetLines(sample)) &&
            WritePng(folder / "credits.png", SetLines(CreditsLines()));
  if (!ok) {
    std::fprintf(stderr, "fontpreview: cannot write the pictures to %s\n", folder.string().c_str());
    return 1;
  }
  return 0;
}
