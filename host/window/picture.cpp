#include "host/window/picture.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace host {

RowSpan ChangedRows(std::span<const std::uint8_t, pc::kScreenPixels> now,
                    std::span<const std::uint8_t, pc::kScreenPixels> before) {
  const auto row_differs = [&](int y) {
    const std::size_t at = static_cast<std::size_t>(y) * pc::kScreenWidth;
    return std::memcmp(now.data() + at, before.data() + at, pc::kScreenWidth) != 0;
  };
  RowSpan rows{0, pc::kScreenHeight};
  // Most frames of a held picture are the same to the byte: one comparison says so.
  if (std::memcmp(now.data(), before.data(), pc::kScreenPixels) == 0) return {0, 0};
  while (rows.first < rows.end && !row_differs(rows.first)) ++rows.first;
  while (rows.end > rows.first && !row_differs(rows.end - 1)) --rows.end;
  return rows;
}

int FittingScale(int width, int height) {
  return std::max(1, std::min(width / pc::kScreenWidth, height / pc::kScreenHeight));
}

PictureRect LetterboxRect(int width, int height) {
  const int scale = FittingScale(width, height);
  PictureRect r;
  r.width = pc::kScreenWidth * scale;
  r.height = pc::kScreenHeight * scale;
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

PictureRect FillRect(int width, int height) {
  PictureRect r;
  // The wider of the two that fit: full height, or full width.
  if (static_cast<std::int64_t>(width) * pc::kScreenHeight >= static_cast<std::int64_t>(height) * pc::kScreenWidth) {
    r.height = height;
    r.width = static_cast<int>(static_cast<std::int64_t>(height) * pc::kScreenWidth / pc::kScreenHeight);
  } else {
    r.width = width;
    r.height = static_cast<int>(static_cast<std::int64_t>(width) * pc::kScreenHeight / pc::kScreenWidth);
  }
  if (r.width < pc::kScreenWidth || r.height < pc::kScreenHeight) return LetterboxRect(width, height);
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

void ConvertFrame(std::span<const std::uint8_t, pc::kScreenPixels> pixels, const pc::RgbPalette& palette,
                  void* out, int pitch) {
  ConvertRows(pixels, palette, 0, pc::kScreenHeight, out, pitch);
}

void ConvertRows(std::span<const std::uint8_t, pc::kScreenPixels> pixels, const pc::RgbPalette& palette,
                 int first_row, int end_row, void* out, int pitch) {
  std::array<std::uint32_t, 256> colours;
  for (int i = 0; i < 256; ++i)
    colours[i] = std::uint32_t{palette[i].r} << 16 | std::uint32_t{palette[i].g} << 8 | palette[i].b;
  auto* row_bytes = static_cast<std::uint8_t*>(out);
  std::array<std::uint32_t, pc::kScreenWidth> row;
  for (int y = first_row; y < end_row; ++y, row_bytes += pitch) {
    const std::uint8_t* source = pixels.data() + y * pc::kScreenWidth;
    for (int x = 0; x < pc::kScreenWidth; ++x) row[x] = colours[source[x]];
    std::memcpy(row_bytes, row.data(), sizeof row);  // `out` need not be aligned for 32 bits
  }
}

namespace {

// One pixel value of the target's format stored at `out`, kBytes bytes of it.
template <int kBytes>
void Store(std::uint8_t* out, std::uint32_t value) {
  if constexpr (kBytes == 4) {
    std::memcpy(out, &value, 4);
  } else if constexpr (kBytes == 2) {
    const auto v16 = static_cast<std::uint16_t>(value);
    std::memcpy(out, &v16, 2);
  } else {
    // Three bytes a pixel: the value's bytes in memory order, low first.
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
    out[2] = static_cast<std::uint8_t>(value >> 16);
  }
}

// One target row of source row `source`: `count` pixels from target pixel `skip` of the
// picture on, each source pixel `scale` times. The whole row at scale 2 in four bytes a
// pixel (a window at its usual size) writes each source pixel's pair at once.
template <int kBytes>
void ScaleRow(const std::uint8_t* source, const std::array<std::uint32_t, 256>& colours, int scale, int skip,
              int count, std::uint8_t* out) {
  if constexpr (kBytes == 4) {
    if (scale == 2 && skip == 0 && count == 2 * pc::kScreenWidth) {
      for (int x = 0; x < pc::kScreenWidth; ++x, out += 8) {
        const std::uint64_t pair = std::uint64_t{colours[source[x]]} * 0x1'0000'0001u;
        std::memcpy(out, &pair, 8);
      }
      return;
    }
  }
  int x = skip / scale;
  int repeat = skip % scale;
  // The first source pixel may be cut by the window's edge; the others are whole.
  while (count > 0) {
    const std::uint32_t value = colours[source[x++]];
    const int n = std::min(scale - repeat, count);
    for (int i = 0; i < n; ++i, out += kBytes) Store<kBytes>(out, value);
    count -= n;
    repeat = 0;
  }
}

}  // namespace

PictureRect ScaleRows(std::span<const std::uint8_t, pc::kScreenPixels> pixels,
                      const std::array<std::uint32_t, 256>& colours, PictureRect place, int first_row,
                      int end_row, const PixelTarget& target) {
  const int scale = place.width / pc::kScreenWidth;
  const int bytes = target.bytes_per_pixel;
  if (scale < 1 || (bytes != 2 && bytes != 3 && bytes != 4)) return {};
  const int x0 = std::max(0, place.x), x1 = std::min(target.width, place.x + place.width);
  const int y0 = std::max(0, place.y + first_row * scale);
  const int y1 = std::min(target.height, place.y + end_row * scale);
  if (x0 >= x1 || y0 >= y1) return {};

  const int count = x1 - x0;
  const auto row_bytes = static_cast<std::size_t>(count) * bytes;
  auto* base = static_cast<std::uint8_t*>(target.pixels);
  for (int source_y = first_row; source_y < end_row; ++source_y) {
    const int top = std::max(y0, place.y + source_y * scale);
    const int bottom = std::min(y1, place.y + (source_y + 1) * scale);
    if (top >= bottom) continue;
    const std::uint8_t* source = pixels.data() + source_y * pc::kScreenWidth;
    const int skip = x0 - place.x;
    // The first target row is drawn, the ones below it are copies of it.
    std::uint8_t* first = base + static_cast<std::ptrdiff_t>(top) * target.pitch + x0 * bytes;
    switch (bytes) {
      case 4: ScaleRow<4>(source, colours, scale, skip, count, first); break;
      case 3: ScaleRow<3>(source, colours, scale, skip, count, first); break;
      default: ScaleRow<2>(source, colours, scale, skip, count, first); break;
    }
    for (int y = top + 1; y < bottom; ++y)
      std::memcpy(base + static_cast<std::ptrdiff_t>(y) * target.pitch + x0 * bytes, first, row_bytes);
  }
  return {x0, y0, count, y1 - y0};
}

namespace {

// Every pixel of the row that differs from `before`: its block of `scale` x `scale`
// target pixels, at `out` for the row's first pixel. Widens [*left, *right) to the
// pixels drawn.
template <int kBytes>
void DrawChangedInRow(const std::uint8_t* now, std::uint8_t* before, const std::array<std::uint32_t, 256>& colours,
                      int scale, int pitch, std::uint8_t* out, int* left, int* right) {
  constexpr int kWord = 8;
  for (int x0 = 0; x0 < pc::kScreenWidth; x0 += kWord) {
    // Eight pixels compared at once: most of a picture of a few moving things is alike.
    if (std::memcmp(now + x0, before + x0, kWord) == 0) continue;
    // From the first to the last pixel of the eight that differ: those between that do
    // not are drawn again as they are, which costs less than asking each.
    int first = x0, end = x0 + kWord;
    while (now[first] == before[first]) ++first;
    while (now[end - 1] == before[end - 1]) --end;
    std::memcpy(before + first, now + first, static_cast<std::size_t>(end - first));
    for (int x = first; x < end; ++x) {
      const std::uint32_t value = colours[now[x]];
      std::uint8_t* block = out + static_cast<std::ptrdiff_t>(x) * scale * kBytes;
      if (kBytes == 4 && scale == 2) {
        const std::uint64_t pair = std::uint64_t{value} * 0x1'0000'0001u;
        std::memcpy(block, &pair, 8);
        std::memcpy(block + pitch, &pair, 8);
        continue;
      }
      for (int dy = 0; dy < scale; ++dy, block += pitch)
        for (int dx = 0; dx < scale; ++dx) Store<kBytes>(block + dx * kBytes, value);
    }
    *left = std::min(*left, first);
    *right = std::max(*right, end);
  }
}

}  // namespace

PictureRect ScaleChangedPixels(std::span<const std::uint8_t, pc::kScreenPixels> pixels,
                               std::span<std::uint8_t, pc::kScreenPixels> before,
                               const std::array<std::uint32_t, 256>& colours, PictureRect place, int first_row,
                               int end_row, const PixelTarget& target) {
  const int scale = place.width / pc::kScreenWidth;
  const int bytes = target.bytes_per_pixel;
  if (scale < 1 || (bytes != 2 && bytes != 3 && bytes != 4)) return {};
  if (place.x < 0 || place.y < 0 || place.x + place.width > target.width || place.y + place.height > target.height)
    return {};
  first_row = std::max(first_row, 0);
  end_row = std::min(end_row, pc::kScreenHeight);
  int left = pc::kScreenWidth, right = 0, top = pc::kScreenHeight, bottom = 0;
  auto* base = static_cast<std::uint8_t*>(target.pixels);
  const auto row_bytes = static_cast<std::size_t>(pc::kScreenWidth) * scale * bytes;
  for (int y = first_row; y < end_row; ++y) {
    const std::uint8_t* now = pixels.data() + y * pc::kScreenWidth;
    std::uint8_t* was = before.data() + y * pc::kScreenWidth;
    if (std::memcmp(now, was, pc::kScreenWidth) == 0) continue;
    std::uint8_t* out = base + static_cast<std::ptrdiff_t>(place.y + y * scale) * target.pitch + place.x * bytes;
    top = std::min(top, y);
    bottom = y + 1;
    // A row much of which changed is drawn whole, which is quicker than block by block.
    int words_changed = 0;
    for (int x = 0; x < pc::kScreenWidth; x += 8) words_changed += std::memcmp(now + x, was + x, 8) != 0;
    if (words_changed > pc::kScreenWidth / 8 / 4) {
      int first = 0, end = pc::kScreenWidth;
      while (now[first] == was[first]) ++first;
      while (now[end - 1] == was[end - 1]) --end;
      left = std::min(left, first);
      right = std::max(right, end);
      switch (bytes) {
        case 4: ScaleRow<4>(now, colours, scale, 0, pc::kScreenWidth * scale, out); break;
        case 3: ScaleRow<3>(now, colours, scale, 0, pc::kScreenWidth * scale, out); break;
        default: ScaleRow<2>(now, colours, scale, 0, pc::kScreenWidth * scale, out); break;
      }
      for (int dy = 1; dy < scale; ++dy) std::memcpy(out + static_cast<std::ptrdiff_t>(dy) * target.pitch, out, row_bytes);
      std::memcpy(was, now, pc::kScreenWidth);
      continue;
    }
    switch (bytes) {
      case 4: DrawChangedInRow<4>(now, was, colours, scale, target.pitch, out, &left, &right); break;
      case 3: DrawChangedInRow<3>(now, was, colours, scale, target.pitch, out, &left, &right); break;
      default: DrawChangedInRow<2>(now, was, colours, scale, target.pitch, out, &left, &right); break;
    }
  }
  if (left >= right) return {};
  return {place.x + left * scale, place.y + top * scale, (right - left) * scale, (bottom - top) * scale};
}

}  // namespace host
