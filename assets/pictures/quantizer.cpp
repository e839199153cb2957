#include "quantizer.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "color.h"

namespace pictures {
namespace {

constexpr int kPaletteSize = 256;
constexpr int kFreeEntries = kPaletteSize - 1;  // entry 0 is reserved for black

// A distinct colour of the picture at the DAC's 6-bit precision, with how often it occurs.
struct Swatch {
  Vec3 lab;
  double weight = 0;
};

struct Box {
  std::vector<int> members;  // indexes into the swatch list
  double error = 0;          // weighted squared distance of the members to their mean
};

int To6Bit(double srgb) { return std::clamp(static_cast<int>(std::lround(srgb * 63.0)), 0, 63); }

Vec3 DacColourLinear(int r6, int g6, int b6) {
  return SrgbToLinear(Vec3{Expand6To8(r6) / 255.0, Expand6To8(g6) / 255.0, Expand6To8(b6) / 255.0});
}

Vec3 Clamped(const Vec3& c) { return {Clamp01(c.x), Clamp01(c.y), Clamp01(c.z)}; }

std::vector<Swatch> CollectSwatches(const RgbImage& picture) {
  std::unordered_map<int, int> slot_of_key;
  std::vector<Swatch> swatches;
  std::vector<Vec3> lab_sum;
  for (const Vec3& p : picture.pixels) {
    const Vec3 s = LinearToSrgb(Clamped(p));
    const int key = (To6Bit(s.x) << 12) | (To6Bit(s.y) << 6) | To6Bit(s.z);
    auto [it, inserted] = slot_of_key.try_emplace(key, static_cast<int>(swatches.size()));
    if (inserted) {
      swatches.push_back({});
      lab_sum.push_back({});
    }
    swatches[it->second].weight += 1;
    lab_sum[it->second] += LinearToOklab(Clamped(p));
  }
  for (std::size_t i = 0; i < swatches.size(); ++i) swatches[i].lab = lab_sum[i] / swatches[i].weight;
  return swatches;
}

Vec3 WeightedMean(const std::vector<Swatch>& swatches, const std::vector<int>& members) {
  Vec3 sum;
  double weight = 0;
  for (int m : members) {
    sum += swatches[m].lab * swatches[m].weight;
    weight += swatches[m].weight;
  }
  return weight > 0 ? sum / weight : sum;
}

double BoxError(const std::vector<Swatch>& swatches, const std::vector<int>& members) {
  const Vec3 mean = WeightedMean(swatches, members);
  double error = 0;
  for (int m : members) {
    const Vec3 d = swatches[m].lab - mean;
    error += swatches[m].weight * Dot(d, d);
  }
  return error;
}

double Axis(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Splits the box along its widest axis at the weighted median; returns false if the box
// cannot be split (a single swatch).
bool SplitBox(const std::vector<Swatch>& swatches, Box& box, Box& other) {
  if (box.members.size() < 2) return false;
  Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
  for (int m : box.members) {
    const Vec3& c = swatches[m].lab;
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
  }
  const Vec3 extent = hi - lo;
  const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
  std::sort(box.members.begin(), box.members.end(), [&](int a, int b) {
    return Axis(swatches[a].lab, axis) < Axis(swatches[b].lab, axis);
  });
  double total = 0;
  for (int m : box.members) total += swatches[m].weight;
  double running = 0;
  std::size_t cut = 1;
  for (; cut < box.members.size() - 1; ++cut) {
    running += swatches[box.members[cut - 1]].weight;
    if (running >= total / 2) break;
  }
  other.members.assign(box.members.begin() + static_cast<std::ptrdiff_t>(cut), box.members.end());
  box.members.resize(cut);
  box.error = BoxError(swatches, box.members);
  other.error = BoxError(swatches, other.members);
  return true;
}

std::vector<Vec3> MedianCut(const std::vector<Swatch>& swatches, int count) {
  std::vector<Box> boxes(1);
  boxes[0].members.resize(swatches.size());
  std::iota(boxes[0].members.begin(), boxes[0].members.end(), 0);
  boxes[0].error = BoxError(swatches, boxes[0].members);
  while (static_cast<int>(boxes.size()) < count) {
    // Split where the colours are worst represented, not merely where there are most pixels.
    int worst = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].members.size() >= 2 && (worst < 0 || boxes[i].error > boxes[worst].error)) {
        worst = static_cast<int>(i);
      }
    }
    if (worst < 0) break;
    Box other;
    SplitBox(swatches, boxes[worst], other);
    boxes.push_back(std::move(other));
  }
  std::vector<Vec3> centres;
  for (const Box& b : boxes) centres.push_back(WeightedMean(swatches, b.members));
  return centres;
}

int Nearest(const std::vector<Vec3>& palette, const Vec3& lab) {
  int best = 0;
  double best_distance = std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Vec3 d = palette[i] - lab;
    const double distance = Dot(d, d);
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// The palette as the DAC will show it: each centre snapped to 6 bits per component,
// duplicates dropped. Entry 0 is black.
struct DacPalette {
  std::vector<Vec3> lab;  // the colours as shown, for matching
  std::vector<Rgb8> rgb;
};

int DacKey(const Vec3& lab, int& r, int& g, int& b) {
  const Vec3 s = LinearToSrgb(Clamped(OklabToLinear(lab)));
  r = To6Bit(s.x);
  g = To6Bit(s.y);
  b = To6Bit(s.z);
  return (r << 12) | (g << 6) | b;
}

// Keeps the first centre of each distinct 6-bit colour, and none that would show as black.
std::vector<Vec3> DistinctOnDac(const std::vector<Vec3>& centres) {
  std::vector<int> keys{0};
  std::vector<Vec3> kept;
  for (const Vec3& centre : centres) {
    int r, g, b;
    const int key = DacKey(centre, r, g, b);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
    kept.push_back(centre);
  }
  return kept;
}

DacPalette SnapToDac(const std::vector<Vec3>& centres) {
  DacPalette palette;
  palette.lab.push_back(LinearToOklab(Vec3{}));
  palette.rgb.push_back({});
  for (const Vec3& centre : DistinctOnDac(centres)) {
    int r, g, b;
    DacKey(centre, r, g, b);
    palette.lab.push_back(LinearToOklab(DacColourLinear(r, g, b)));
    palette.rgb.push_back({Expand6To8(r), Expand6To8(g), Expand6To8(b)});
  }
  return palette;
}

// Lloyd iterations over the swatches. Black (entry 0 of the snapped palette) stays where it
// is; the free centres move to the mean of the swatches nearest to them. Whenever snapping to
// 6 bits merges centres, the freed entries are spent on the worst-served swatches.
std::vector<Vec3> Refine(const std::vector<Swatch>& swatches, std::vector<Vec3> centres, int rounds) {
  const int wanted = std::min<int>(kFreeEntries, static_cast<int>(swatches.size()));
  for (int round = 0; round < rounds; ++round) {
    std::vector<Vec3> all{LinearToOklab(Vec3{})};
    all.insert(all.end(), centres.begin(), centres.end());
    std::vector<Vec3> sum(all.size());
    std::vector<double> weight(all.size(), 0);
    std::vector<std::pair<double, int>> misfits;  // weighted error, swatch
    for (std::size_t s = 0; s < swatches.size(); ++s) {
      const int n = Nearest(all, swatches[s].lab);
      sum[n] += swatches[s].lab * swatches[s].weight;
      weight[n] += swatches[s].weight;
      const Vec3 d = all[n] - swatches[s].lab;
      misfits.push_back({Dot(d, d) * swatches[s].weight, static_cast<int>(s)});
    }
    std::vector<Vec3> next;
    for (std::size_t i = 1; i < all.size(); ++i) {
      if (weight[i] > 0) next.push_back(sum[i] / weight[i]);
    }
    next = DistinctOnDac(next);
    int missing = wanted - static_cast<int>(next.size());
    if (missing > 0) {
      std::sort(misfits.begin(), misfits.end(), std::greater<>());
      for (const auto& [error, s] : misfits) {
        if (missing == 0 || error <= 0) break;
        next.push_back(swatches[s].lab);
        --missing;
      }
    }
    centres = std::move(next);
  }
  return centres;
}

IndexedImage Dither(const RgbImage& picture, const DacPalette& palette, double strength) {
  IndexedImage out;
  out.width = picture.width;
  out.height = picture.height;
  out.pixels.resize(picture.pixels.size());
  std::vector<Vec3> palette_linear;
  for (const Vec3& lab : palette.lab) palette_linear.push_back(OklabToLinear(lab));

  // Error carried to the current and the next row, one pixel of margin on either side.
  std::vector<Vec3> this_row(picture.width + 2), next_row(picture.width + 2);
  for (int y = 0; y < picture.height; ++y) {
    const bool leftwards = y % 2 == 1;  // serpentine order keeps the error from drifting sideways
    std::fill(next_row.begin(), next_row.end(), Vec3{});
    for (int i = 0; i < picture.width; ++i) {
      const int x = leftwards ? picture.width - 1 - i : i;
      const int step = leftwards ? -1 : 1;
      const Vec3 wanted = Clamped(picture.at(x, y) + this_row[x + 1]);
      const int index = Nearest(palette.lab, LinearToOklab(wanted));
      out.pixels[static_cast<std::size_t>(y) * picture.width + x] = static_cast<std::uint8_t>(index);
      const Vec3 error = (wanted - palette_linear[index]) * strength;
      this_row[x + 1 + step] += error * (7.0 / 16);
      next_row[x + 1 - step] += error * (3.0 / 16);
      next_row[x + 1] += error * (5.0 / 16);
      next_row[x + 1 + step] += error * (1.0 / 16);
    }
    std::swap(this_row, next_row);
  }
  return out;
}

}  // namespace

IndexedImage Quantize(const RgbImage& picture, const QuantizeOptions& options) {
  const std::vector<Swatch> swatches = CollectSwatches(picture);
  std::vector<Vec3> centres = DistinctOnDac(MedianCut(swatches, kFreeEntries));
  centres = Refine(swatches, std::move(centres), options.kmeans_rounds);
  DacPalette palette = SnapToDac(centres);

  // Darkest first: a palette that reads as a ramp is easier to inspect.
  std::vector<int> order(palette.lab.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin() + 1, order.end(),
                   [&](int a, int b) { return palette.lab[a].x < palette.lab[b].x; });
  DacPalette sorted;
  for (int i : order) {
    sorted.lab.push_back(palette.lab[i]);
    sorted.rgb.push_back(palette.rgb[i]);
  }

  IndexedImage out = Dither(picture, sorted, options.dither_strength);
  // Unused entries stay black.
  std::copy(sorted.rgb.begin(), sorted.rgb.end(), out.palette.begin());
  return out;
}

}  // namespace pictures
