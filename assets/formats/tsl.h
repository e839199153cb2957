// Object files of the polygon show (.tsl): little-endian signed 16-bit words with no
// header. The vertex count V, then x y z of each vertex; the polygon count P, then per
// polygon its corner count n, n corner indexes (0-based) and its colour ramp.
//
// Axes: x across (at rest the viewer sees +x on the left), y depth (+y toward the
// viewer), z up. A polygon faces the viewer when its corners run counter-clockwise seen
// from outside, that is, when its normal (B - A) x (C - A) of the first three corners
// points out.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "assets/formats/findings.h"
#include "facets/object.h"

namespace formats {

// The limits of the polygon show's loader, which are the file's.
inline constexpr int kMaxObjectVertices = facets::kMaxVertices;
inline constexpr int kMaxObjectPolygons = facets::kMaxPolygons;
inline constexpr int kMinPolygonCorners = facets::kMinCorners;
inline constexpr int kMaxPolygonCorners = facets::kMaxCorners;
inline constexpr int kFirstRamp = 1;
inline constexpr int kLastRamp = 15;

struct TslPolygon {
  std::vector<int> corners;
  int ramp = 0;
};

struct TslObject {
  std::vector<std::array<std::int16_t, 3>> vertices;
  std::vector<TslPolygon> polygons;
};

struct TslReading {
  TslObject object;
  // The polygons' byte offsets in the file, for messages; one per polygon read.
  std::vector<std::size_t> polygon_offsets;
  Findings findings;
  bool complete = false;  // every count was usable and every word was there
};

// Reads the file as far as it can, noting every rule of the format it breaks: counts
// outside their limits, corner indexes that name no vertex, ramps outside 1 to 15, words
// missing at the end, and bytes after the last polygon (a warning).
TslReading ReadTsl(std::span<const std::uint8_t> bytes);

// The object of a file that breaks no rule of the format (bytes after the last polygon
// are let pass, as the show does); DataError with the first fault otherwise.
TslObject DecodeTsl(std::span<const std::uint8_t> bytes);
TslObject ReadTslFile(const std::filesystem::path& path);

// The file's bytes; DataError when the object breaks a limit of the format.
std::vector<std::uint8_t> EncodeTsl(const TslObject& object);

// "polygon 3 at byte 812"
std::string PolygonPlace(std::size_t index, const std::vector<std::size_t>& offsets);

}  // namespace formats
