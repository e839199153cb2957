/*
 * Turns a source picture into palette and indexes by one of three ways. Paletted input is copied
 * and its black entry brought to 0; true colour is counted first, and either gets one entry per
 * distinct colour or goes through libimagequant. Palette and pixels are changed together
 * throughout, since an entry moved without renumbering its pixels would recolour the picture. What
 * was altered or could not be met is told as warnings in the caller's findings.
 */
#include "tools/retrace-data/quantizer.h"

#include <libimagequant.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

namespace rdata {

// Components 0 to 3 lose all their bits in the shift and 4 is the first to leave one, so (3,3,3)
// passes and (4,0,0) does not.
bool ShowsBlack(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return (r >> 2) == 0 && (g >> 2) == 0 && (b >> 2) == 0; }

namespace {

std::string Colour(const std::uint8_t* rgb) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d,%d,%d)", rgb[0], rgb[1], rgb[2]);
  return text;
}

// Exchanges two palette entries and renumbers the pixels in the same step, so each pixel keeps its
// colour. The second test must be an else: otherwise a pixel just changed from a to b would be
// changed straight back.
void SwapEntries(Picture& picture, int a, int b) {
  for (int k = 0; k < 3; k++) std::swap(picture.palette[3 * a + k], picture.palette[3 * b + k]);
  for (std::uint8_t& p : picture.pixels) {
    if (p == a) {
      p = static_cast<std::uint8_t>(b);
    } else if (p == b) {
      p = static_cast<std::uint8_t>(a);
    }
  }
}

// The black entry to bring to 0: pure black first, else the darkest that shows black.
int FindBlack(const Picture& picture, int entries) {
  // Any colour that passes ShowsBlack sums to at most 9, so the first one found beats 1000. On
  // equal sums the lower entry stays, and -1 means there is none.
  int best = -1, best_sum = 1000;
  for (int i = 0; i < entries; i++) {
    const std::uint8_t* c = &picture.palette[3 * i];
    if (!ShowsBlack(c[0], c[1], c[2])) continue;
    const int sum = c[0] + c[1] + c[2];
    if (sum < best_sum) {
      best = i;
      best_sum = sum;
    }
  }
  return best;
}

// Makes entry 0 black without changing any pixel's colour, if the picture allows it.
void BlackToEntryZero(Picture& picture, int entries, Findings& notes) {
  if (ShowsBlack(picture.palette[0], picture.palette[1], picture.palette[2])) return;
  // Entry 0 was ruled out above, so the result here is either -1 or at least 1.
  if (const int black = FindBlack(picture, entries); black > 0) {
    SwapEntries(picture, 0, black);
    notes.Warning("", "entry " + std::to_string(black) + " (black) and entry 0 changed places, so that the screen below the picture is black");
    return;
  }
  // All 256 entries are looked at, not just the first `entries`, so a short palette offers the
  // places after its end.
  std::vector<bool> used(256, false);
  for (std::uint8_t p : picture.pixels) used[p] = true;
  int free_entry = -1;
  for (int i = 1; i < 256 && free_entry < 0; i++) {
    if (!used[i]) free_entry = i;
  }
  if (free_entry < 0) {
    notes.Warning("", "all 256 entries are used and none is black: the screen below the picture (lines 200 to 239) shows entry 0, " +
                          Colour(&picture.palette[0]));
    return;
  }
  // The old colour is copied before entry 0 is cleared, and the pixels follow it to its new place;
  // no pixel used that entry, so none changes colour.
  for (int k = 0; k < 3; k++) {
    picture.palette[3 * free_entry + k] = picture.palette[k];
    picture.palette[k] = 0;
  }
  for (std::uint8_t& p : picture.pixels) {
    if (p == 0) p = static_cast<std::uint8_t>(free_entry);
  }
  notes.Warning("", "entry 0's colour " + Colour(&picture.palette[3 * free_entry]) + " moved to entry " + std::to_string(free_entry) +
                        ", and entry 0 is black, so that the screen below the picture is black");
}

}  // namespace

Picture FromPalettedPicture(const SourcePicture& source, bool keep_indexes, Findings& notes) {
  Picture picture;
  picture.pixels = source.indexes;
  for (std::size_t i = 0; i < source.palette.size() && i < 256; i++) {
    for (int k = 0; k < 3; k++) picture.palette[3 * i + static_cast<std::size_t>(k)] = source.palette[i][static_cast<std::size_t>(k)];
  }
  if (source.had_transparency) notes.Warning("", "the picture's transparency is ignored: the show has none");
  if (!keep_indexes) BlackToEntryZero(picture, static_cast<int>(source.palette.size()), notes);
  return picture;
}

namespace {

struct LiqDeleter {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
  void operator()(liq_image* i) const { liq_image_destroy(i); }
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

Picture Quantise(const SourcePicture& source, Findings& notes) {
  const std::size_t pixels = source.rgb.size() / 3;
  std::vector<std::uint8_t> rgba(pixels * 4);
  for (std::size_t i = 0; i < pixels; i++) {
    for (int k = 0; k < 3; k++) rgba[4 * i + k] = source.rgb[3 * i + k];
    rgba[4 * i + 3] = 255;
  }
  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  if (!attr) throw DataError("cannot start the colour reduction");
  liq_set_max_colors(attr.get(), 256);
  liq_set_speed(attr.get(), 1);
  // The display keeps six bits a component: choose colours it can show.
  liq_set_min_posterization(attr.get(), 2);
  // The library reads these pixels in place, so `rgba` has to outlive the image; being declared
  // earlier, it is destroyed later.
  std::unique_ptr<liq_image, LiqDeleter> image(liq_image_create_rgba(attr.get(), rgba.data(), source.width, source.height, 0));
  if (!image) throw DataError("cannot start the colour reduction");
  // Reserves black in the palette even if no pixel has it, so that there is an entry to bring to 0
  // below.
  liq_image_add_fixed_color(image.get(), liq_color{0, 0, 0, 255});
  liq_result* raw_result = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &raw_result) != LIQ_OK) throw DataError("the colour reduction failed");
  std::unique_ptr<liq_result, LiqDeleter> result(raw_result);
  liq_set_dithering_level(result.get(), 1.0f);
  Picture picture;
  if (liq_write_remapped_image(result.get(), image.get(), picture.pixels.data(), picture.pixels.size()) != LIQ_OK) {
    throw DataError("the colour reduction failed");
  }
  const liq_palette* palette = liq_get_palette(result.get());
  for (unsigned i = 0; i < palette->count && i < 256; i++) {
    picture.palette[3 * i] = palette->entries[i].r;
    picture.palette[3 * i + 1] = palette->entries[i].g;
    picture.palette[3 * i + 2] = palette->entries[i].b;
  }
  // The pixels are already indexes at this point, so the swap has to renumber them too.
  const int black = FindBlack(picture, static_cast<int>(palette->count));
  if (black > 0) SwapEntries(picture, 0, black);
  const int before = source.colours_before_scaling;
  if (before > 0 && before <= 256) {
    notes.Warning("", "scaling blends the picture's " + std::to_string(before) + (before == 1 ? " colour" : " colours") +
                          " into more than 256: reduced to " + std::to_string(palette->count) +
                          " with dithering (a picture of 320 x 200 keeps its colours exactly)");
  } else {
    notes.Warning("", "more than 256 colours: reduced to " + std::to_string(palette->count) + " with dithering");
  }
  return picture;
}

}  // namespace

Picture FromTrueColourPicture(const SourcePicture& source, Findings& notes) {
  if (source.had_transparency) notes.Warning("", "transparent parts are laid over black: the show has no transparency");
  const std::size_t pixels = source.rgb.size() / 3;
  std::unordered_map<std::uint32_t, int> entry_of;
  std::vector<std::uint32_t> colours;
  // Counting stops at the 257th distinct colour, which is enough to know that reduction is needed.
  // Until then a colour's number in the map is its position in `colours`.
  for (std::size_t i = 0; i < pixels && colours.size() <= 256; i++) {
    const std::uint32_t c = source.rgb[3 * i] << 16 | source.rgb[3 * i + 1] << 8 | source.rgb[3 * i + 2];
    if (entry_of.emplace(c, static_cast<int>(colours.size())).second) colours.push_back(c);
  }
  if (colours.size() > 256) return Quantise(source, notes);

  // Few enough colours to keep them all; black goes first, added if there is room.
  Picture picture;
  int black = -1;
  for (std::size_t i = 0; i < colours.size(); i++) {
    const std::uint32_t c = colours[i];
    if (!ShowsBlack(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c))) continue;
    // The smallest packed value wins, so pure black comes first; (0,0,3) packs to 3 and beats
    // (1,0,0), which packs to 65536.
    if (black < 0 || c < colours[static_cast<std::size_t>(black)]) black = static_cast<int>(i);
  }
  const bool has_black = black >= 0;
  if (black > 0) {
    std::swap(colours[0], colours[static_cast<std::size_t>(black)]);
    // The map has to follow the swap, or pixels of these two colours would be given each other's
    // entry.
    entry_of[colours[0]] = 0;
    entry_of[colours[static_cast<std::size_t>(black)]] = black;
  }
  // Without a black and with room to spare, the colours move up by one: ten of them fill entries 1
  // to 10, and entry 0 belongs to no pixel. With 256 colours there is no room, and they start at
  // 0.
  const int first = !has_black && colours.size() < 256 ? 1 : 0;
  for (std::size_t i = 0; i < colours.size(); i++) {
    const std::size_t e = i + static_cast<std::size_t>(first);
    picture.palette[3 * e] = static_cast<std::uint8_t>(colours[i] >> 16);
    picture.palette[3 * e + 1] = static_cast<std::uint8_t>(colours[i] >> 8);
    picture.palette[3 * e + 2] = static_cast<std::uint8_t>(colours[i]);
  }
  for (std::size_t i = 0; i < pixels; i++) {
    const std::uint32_t c = source.rgb[3 * i] << 16 | source.rgb[3 * i + 1] << 8 | source.rgb[3 * i + 2];
    picture.pixels[i] = static_cast<std::uint8_t>(entry_of[c] + first);
  }
  // Returns at once when a black was swapped to the front; for 256 colours with none black it
  // finds no free entry and gives the warning.
  BlackToEntryZero(picture, static_cast<int>(colours.size()) + first, notes);
  return picture;
}

}  // namespace rdata
