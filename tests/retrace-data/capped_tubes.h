// A model of many parts, as CAD programs export them: open tubes in rows of ten, each
// closed by two caps that are parts of their own, their rims a hair off the tube's. For
// the simplifier's tests and the converter's benchmark.
#pragma once

#include <cmath>

#include "tests/retrace-data/solids.h"

namespace solids {

// `count` tubes of radius 1, 2.5 apart, `around` corners round and `along` rings high,
// the k-th 2 + growth * k high.
inline Solid CappedTubes(int count, int around, int along, double growth) {
  Solid parts;
  for (int k = 0; k < count; k++) {
    const double x = (k % 10) * 2.5, z = (k / 10) * 2.5, height = 2 + growth * k;
    const int tube = static_cast<int>(parts.vertices.size());
    for (int i = 0; i <= along; i++) {
      for (int j = 0; j < around; j++) {
        const double a = 2 * M_PI * j / around;
        parts.vertices.push_back({x + std::cos(a), height * i / along, z + std::sin(a)});
      }
    }
    for (int i = 0; i < along; i++) {
      for (int j = 0; j < around; j++) {
        const int p = tube + i * around + j, q = tube + i * around + (j + 1) % around;
        parts.faces.push_back({p, p + around, q});
        parts.faces.push_back({q, p + around, q + around});
      }
    }
    for (const double y : {0.0, height}) {
      const int centre = static_cast<int>(parts.vertices.size());
      parts.vertices.push_back({x, y, z});
      for (int j = 0; j < around; j++) {
        const double a = 2 * M_PI * j / around;
        parts.vertices.push_back({x + std::cos(a) + 1e-5, y, z + std::sin(a) - 1e-5});
      }
      for (int j = 0; j < around; j++) {
        const int p = centre + 1 + j, q = centre + 1 + (j + 1) % around;
        parts.faces.push_back(y == 0 ? std::vector<int>{centre, p, q} : std::vector<int>{centre, q, p});
      }
    }
  }
  return parts;
}

}  // namespace solids
