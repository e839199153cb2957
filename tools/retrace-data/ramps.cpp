/*
 * Finds a colour ramp for a material, either by its name or by its colour. Names on both sides go
 * through the same normalising before they are compared, so spelling variants meet in one form.
 * Colours are turned into CIE L*a*b*, where plain distance stands for visible difference, and
 * compared with the middle of each ramp.
 */
#include "tools/retrace-data/ramps.h"

#include "common/ramps.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace rdata {

const char* RampName(int number) { return kRampEnds.at(static_cast<std::size_t>(number - 1)).name; }

std::array<double, 3> RampMiddle(int number) {
  // Ramps count from 1 and the table from 0; `at` throws for a number outside it. Components run
  // to 63, so ends of 63 and 21 give 42 / 63, about 0.67.
  const RampEnds& r = kRampEnds.at(static_cast<std::size_t>(number - 1));
  return {(r.lightest.r + r.darkest.r) / 2.0 / 63.0, (r.lightest.g + r.darkest.g) / 2.0 / 63.0,
          (r.lightest.b + r.darkest.b) / 2.0 / 63.0};
}

namespace {

// Lower case without spaces, '-' and '_', "gray" read as "grey", and a trailing ".NNN".
std::string Normalise(std::string_view name) {
  // Only a dot followed by nothing but digits is cut: "Light Gray.012" ends as "lightgrey", while
  // "red." and "red.a" keep their dots.
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos && dot + 1 < name.size() &&
      std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    name = name.substr(0, dot);
  }
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_' || c == '\t') continue;
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  for (std::size_t at = out.find("gray"); at != std::string::npos; at = out.find("gray", at + 1)) out.replace(at, 4, "grey");
  return out;
}

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Undoes the sRGB curve, goes to XYZ relative to the D65 white, then to L*a*b*. Components outside
// 0 to 1 are clamped first.
std::array<double, 3> Lab(const std::array<double, 3>& srgb) {
  const double r = Linear(std::clamp(srgb[0], 0.0, 1.0));
  const double g = Linear(std::clamp(srgb[1], 0.0, 1.0));
  const double b = Linear(std::clamp(srgb[2], 0.0, 1.0));
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

}  // namespace

std::optional<int> RampForName(std::string_view material) {
  const std::string name = Normalise(material);
  // Allows one or two digits, so stoi cannot overflow: "ramp07" gives 7, and "ramp16" gives
  // nothing.
  if (name.size() > 4 && name.starts_with("ramp") &&
      std::all_of(name.begin() + 4, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
      name.size() <= 6) {
    const int number = std::stoi(name.substr(4));
    if (number >= 1 && number <= 15) return number;
    return std::nullopt;
  }
  for (int r = 1; r <= 15; r++) {
    if (name == Normalise(RampName(r))) return r;
  }
  // One-word forms of the greys and of slate blue.
  if (name == "grey" || name == "lightgrey") return 1;
  if (name == "slate") return 6;
  return std::nullopt;
}

int NearestRamp(const std::array<double, 3>& colour) {
  const auto target = Lab(colour);
  int best = 1;
  double best_distance = std::numeric_limits<double>::infinity();
  for (int r = 1; r <= 15; r++) {
    const auto lab = Lab(RampMiddle(r));
    const double d = std::hypot(lab[0] - target[0], lab[1] - target[1], lab[2] - target[2]);
    // On equal distances the lower ramp number stays.
    if (d < best_distance) {
      best_distance = d;
      best = r;
    }
  }
  return best;
}

}  // namespace rdata
