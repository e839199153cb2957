/*
 * Blurs pictures and single channels with a Gaussian and builds a glow from that blur. Both public
 * overloads share one template, which filters rows into a scratch buffer and then columns, so the
 * cost per pixel grows with the kernel's width and not its square. The bloom blurs the light above
 * a threshold and adds it back in place.
 */
#include "image_filters.h"

#include <cmath>

namespace pictures {
namespace {

// Cut off at three sigma and rescaled to sum to 1, which keeps flat areas at their brightness;
// sigma 6 gives radius 18 and 37 weights. Sigma must be above 0.
std::vector<double> Kernel(double sigma) {
  const int radius = static_cast<int>(std::ceil(sigma * 3));
  std::vector<double> k(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += k[i + radius] = std::exp(-0.5 * i * i / (sigma * sigma));
  for (double& w : k) w /= sum;
  return k;
}

template <typename T>
std::vector<T> Blur(const std::vector<T>& in, int width, int height, double sigma) {
  const std::vector<double> k = Kernel(sigma);
  const int radius = static_cast<int>(k.size() / 2);
  std::vector<T> across(in.size()), out(in.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      T sum{};
      for (int i = -radius; i <= radius; ++i) {
        const int sx = x + i;
        // Weights falling outside are dropped, not shared out again, so a flat picture darkens
        // towards its edges.
        if (sx >= 0 && sx < width) sum += in[static_cast<std::size_t>(y) * width + sx] * k[i + radius];
      }
      across[static_cast<std::size_t>(y) * width + x] = sum;
    }
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      T sum{};
      for (int i = -radius; i <= radius; ++i) {
        const int sy = y + i;
        if (sy >= 0 && sy < height) sum += across[static_cast<std::size_t>(sy) * width + x] * k[i + radius];
      }
      out[static_cast<std::size_t>(y) * width + x] = sum;
    }
  }
  return out;
}

}  // namespace

RgbImage GaussianBlur(const RgbImage& image, double sigma) {
  RgbImage out(image.width, image.height);
  out.pixels = Blur(image.pixels, image.width, image.height, sigma);
  return out;
}

std::vector<double> GaussianBlur(const std::vector<double>& channel, int width, int height, double sigma) {
  return Blur(channel, width, height, sigma);
}

void AddBloom(RgbImage& image, double threshold, double sigma, double strength) {
  RgbImage bright(image.width, image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const Vec3& c = image.pixels[i];
    const double excess = std::max(0.0, std::max({c.x, c.y, c.z}) - threshold);
    const double peak = std::max({c.x, c.y, c.z});
    // One factor for all three components keeps the hue: at threshold 1.2, (2.4, 1.2, 0) becomes
    // (1.2, 0.6, 0). Black pixels skip the division by zero.
    bright.pixels[i] = peak > 0 ? c * (excess / peak) : Vec3{};
  }
  const RgbImage halo = GaussianBlur(bright, sigma);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] += halo.pixels[i] * strength;
}

}  // namespace pictures
