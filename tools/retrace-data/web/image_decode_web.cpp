// The page's pictures: the browser decodes the file (PNG, JPEG, WebP, GIF, BMP...) and
// hands over its pixels as a PAM (red, green, blue, alpha, 8 bits each) under the file's
// own name; scaling is a Lanczos filter of our own, as the installed tool's library uses.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "tools/retrace-data/image_decode.h"
#include "tools/retrace-data/picture_fit.h"

namespace rdata {

namespace {

// At this limit the pixels take 16384 x 16384 x 4 = 1073741824 bytes, which still fits 32 bits.
// The error message in ReadPamHeader spells the number out and must change with it.
constexpr int kMaxSide = 16384;

// The header's fields, up to ENDHDR; DataError for anything but 8-bit RGB_ALPHA.
struct PamHeader {
  int width = 0, height = 0, depth = 0, maxval = 0;
  std::string tupltype;
  std::size_t data_offset = 0;
};

// Reads line by line until ENDHDR and skips keys it does not know. A field that is missing stays 0
// or empty and fails the check after the loop; a header that runs out before ENDHDR throws.
PamHeader ReadPamHeader(std::span<const std::uint8_t> bytes) {
  const std::string not_decoded = "not a picture the page could decode";
  if (bytes.size() < 3 || bytes[0] != 'P' || bytes[1] != '7' || bytes[2] != '\n') throw DataError(not_decoded);
  PamHeader header;
  std::size_t at = 3;
  while (true) {
    const auto end = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), std::uint8_t('\n'));
    if (end == bytes.end()) throw DataError(not_decoded);
    std::istringstream line(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at), end));
    at = static_cast<std::size_t>(end - bytes.begin()) + 1;
    std::string key;
    line >> key;
    if (key == "ENDHDR") break;
    if (key == "WIDTH") line >> header.width;
    else if (key == "HEIGHT") line >> header.height;
    else if (key == "DEPTH") line >> header.depth;
    else if (key == "MAXVAL") line >> header.maxval;
    else if (key == "TUPLTYPE") line >> header.tupltype;
  }
  if (header.depth != 4 || header.maxval != 255 || header.tupltype != "RGB_ALPHA" || header.width <= 0 || header.height <= 0) {
    throw DataError(not_decoded);
  }
  if (header.width > kMaxSide || header.height > kMaxSide) {
    throw DataError("the picture is " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                    ", larger than 16384 x 16384");
  }
  // `at` already stands past the newline after ENDHDR, so this is the first pixel byte and never
  // beyond the end of `bytes`.
  header.data_offset = at;
  return header;
}

// The product of sinc(x) and sinc(x / 3): 1 at the centre, 0 at the other whole numbers, and cut
// off from 3 on. The first test avoids 0 / 0.
double Lanczos3(double x) {
  x = std::abs(x);
  if (x < 1e-9) return 1.0;
  if (x >= 3.0) return 0.0;
  const double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// For each output position, the first input position it reads and the normalised weights.
struct Taps {
  std::vector<int> first;
  std::vector<std::vector<double>> weights;
};

Taps PlanTaps(int from, int to) {
  Taps taps;
  const double scale = double(from) / to;
  const double stretch = std::max(1.0, scale);  // widen the filter when shrinking
  const double support = 3.0 * stretch;
  for (int i = 0; i < to; i++) {
    // The halves line up pixel centres rather than corners. Going from 4 to 2, the scale is 2 and
    // the centres are 0.5 and 2.5, each midway between two input pixels.
    const double centre = (i + 0.5) * scale - 0.5;
    // Leaves out positions at the filter's very edge, where its weight is 0, and those outside the
    // picture. With centre 10 and support 3, inputs 8 to 12 are read.
    const int lo = std::max(0, int(std::floor(centre - support)) + 1);
    const int hi = std::min(from - 1, int(std::ceil(centre + support)) - 1);
    std::vector<double> w;
    double sum = 0;
    for (int k = lo; k <= hi; k++) {
      w.push_back(Lanczos3((k - centre) / stretch));
      sum += w.back();
    }
    if (w.empty() || std::abs(sum) < 1e-12) {  // a one-pixel source: take the nearest
      taps.first.push_back(std::clamp(int(std::lround(centre)), 0, from - 1));
      taps.weights.push_back({1.0});
      continue;
    }
    // Weights that add up to 1 keep an even area at its value, also at the borders, where part of
    // the filter is cut off.
    for (double& x : w) x /= sum;
    taps.first.push_back(lo);
    taps.weights.push_back(std::move(w));
  }
  return taps;
}

}  // namespace

SourcePicture DecodeImage(std::span<const std::uint8_t> bytes) {
  const PamHeader header = ReadPamHeader(bytes);
  const std::size_t size = std::size_t(header.width) * std::size_t(header.height) * 4;
  // The subtraction cannot wrap, as the header ends within `bytes`. Bytes after the pixels are
  // ignored.
  if (bytes.size() - header.data_offset < size) throw DataError("the picture's pixels are cut short");
  SourcePicture picture;
  picture.width = header.width;
  picture.height = header.height;
  // `paletted` stays false, so the result carries its pixels in `rgb` even if the file had a
  // palette.
  picture.rgb = OverBlack(bytes.subspan(header.data_offset, size), picture.had_transparency);
  return picture;
}

std::vector<std::uint8_t> ScaleRgb(std::span<const std::uint8_t> rgb, int width, int height, int to_width, int to_height) {
  const Taps across = PlanTaps(width, to_width);
  const Taps down = PlanTaps(height, to_height);
  // Across first, into doubles, then down, rounding once.
  std::vector<double> rows(std::size_t(to_width) * height * 3);
  for (int y = 0; y < height; y++) {
    const std::uint8_t* in = rgb.data() + std::size_t(y) * width * 3;
    double* out = rows.data() + std::size_t(y) * to_width * 3;
    for (int x = 0; x < to_width; x++) {
      double sum[3] = {0, 0, 0};
      const auto& w = across.weights[x];
      for (std::size_t k = 0; k < w.size(); k++) {
        const std::uint8_t* p = in + std::size_t(across.first[x] + int(k)) * 3;
        for (int c = 0; c < 3; c++) sum[c] += w[k] * p[c];
      }
      for (int c = 0; c < 3; c++) out[x * 3 + c] = sum[c];
    }
  }
  std::vector<std::uint8_t> scaled(std::size_t(to_width) * to_height * 3);
  for (int y = 0; y < to_height; y++) {
    const auto& w = down.weights[y];
    // Runs over components, not pixels, since all three colours of a column use the same weights.
    for (int x = 0; x < to_width * 3; x++) {
      double sum = 0;
      for (std::size_t k = 0; k < w.size(); k++) sum += w[k] * rows[std::size_t(down.first[y] + int(k)) * to_width * 3 + x];
      // The filter has negative weights, so sums beside sharp edges can leave the byte range: 262
      // becomes 255 and -4 becomes 0. Without the clamp they would wrap round.
      scaled[std::size_t(y) * to_width * 3 + x] = static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
    }
  }
  return scaled;
}

}  // namespace rdata
