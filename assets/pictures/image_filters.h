// Filters on true-colour pictures shared by both renderers.
#pragma once

#include "image.h"

namespace pictures {

// Separable Gaussian blur; pixels beyond the edges count as black.
RgbImage GaussianBlur(const RgbImage& image, double sigma);

// The same on a single channel, row-major width x height.
std::vector<double> GaussianBlur(const std::vector<double>& channel, int width, int height, double sigma);

// Adds a soft halo around everything brighter than `threshold`, as a lens does.
void AddBloom(RgbImage& image, double threshold, double sigma, double strength);

}  // namespace pictures
