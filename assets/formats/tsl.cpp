/*
 * Converts the polygon show's object files to TslObject and back. ReadTsl parses in one pass from
 * front to back, because the format stores no offsets and each count decides where the next part
 * begins; it collects what it finds wrong in findings instead of throwing. DecodeTsl, which
 * ReadTslFile feeds with a file's bytes, runs that same pass and turns the first fault into a
 * DataError. EncodeTsl holds an object to the same limits but throws at the first one broken.
 */
#include "assets/formats/tsl.h"

#include <utility>

#include "assets/formats/bytes.h"

namespace formats {

// An index with no recorded offset gives the bare "polygon 3", so a caller may pass an offsets
// list that is shorter than its polygons.
std::string PolygonPlace(std::size_t index, const std::vector<std::size_t>& offsets) {
  std::string place = "polygon " + std::to_string(index);
  if (index < offsets.size()) place += " at " + AtByte(offsets[index]);
  return place;
}

TslReading ReadTsl(std::span<const std::uint8_t> bytes) {
  TslReading r;
  WordReader in(bytes);
  // Each early exit for missing words goes through here: it notes the fault and returns a copy of
  // r with what was read so far, complete still false.
  auto ends = [&](const std::string& before) {
    r.findings.Fault(AtByte(in.Offset()), "the file ends (at " + std::to_string(bytes.size()) + " bytes) " + before);
    return r;
  };

  if (in.AtEnd()) return ends("before the vertex count");
  const int vertex_count = in.Next();
  // Without a usable count there is no telling where the polygons start, so reading stops.
  if (vertex_count < 0) {
    r.findings.Fault(AtByte(0), "vertex count " + std::to_string(vertex_count) + " is negative");
    return r;
  }
  // Too many vertices is noted but not fatal: they must still be read past, or the polygon count
  // would be taken from the middle of them.
  if (vertex_count > kMaxObjectVertices) {
    r.findings.Fault(AtByte(0), "vertex count " + std::to_string(vertex_count) + " is above the show's limit of 300");
  }
  for (int i = 0; i < vertex_count; i++) {
    std::array<std::int16_t, 3> v{};
    for (auto& c : v) {
      if (in.AtEnd()) return ends("inside vertex " + std::to_string(i) + " of " + std::to_string(vertex_count));
      c = in.Next();
    }
    r.object.vertices.push_back(v);
  }

  // Kept before Next moves on, so that faults name the count's own word: with 8 vertices of 6
  // bytes each, byte 2 + 48 = 50.
  const std::size_t count_offset = in.Offset();
  if (in.AtEnd()) return ends("before the polygon count");
  const int polygon_count = in.Next();
  if (polygon_count < 0) {
    r.findings.Fault(AtByte(count_offset), "polygon count " + std::to_string(polygon_count) + " is negative");
    return r;
  }
  if (polygon_count > kMaxObjectPolygons) {
    r.findings.Fault(AtByte(count_offset), "polygon count " + std::to_string(polygon_count) + " is above the show's limit of 300");
  }
  for (int i = 0; i < polygon_count; i++) {
    const std::size_t at = in.Offset();
    // Recorded before the polygon is read, as PolygonPlace looks it up on the next line. A file
    // that breaks off inside a polygon therefore leaves one offset more than object.polygons has
    // entries.
    r.polygon_offsets.push_back(at);
    const std::string place = PolygonPlace(static_cast<std::size_t>(i), r.polygon_offsets);
    if (in.AtEnd()) return ends("before polygon " + std::to_string(i) + " of " + std::to_string(polygon_count));
    const int n = in.Next();
    if (n < 0) {
      r.findings.Fault(place, "corner count " + std::to_string(n) + " is negative; the rest of the file cannot be read");
      return r;
    }
    // A count of 0 or more still says how many words to skip, so the polygon is read whole and the
    // next one starts in the right place: n = 2 takes 1 + 2 + 1 words.
    if (n < kMinPolygonCorners || n > kMaxPolygonCorners) {
      r.findings.Fault(place, "has " + std::to_string(n) + " corners; the show takes 3 to 20");
    }
    TslPolygon p;
    for (int k = 0; k < n; k++) {
      if (in.AtEnd()) return ends("inside polygon " + std::to_string(i));
      const std::size_t corner_at = in.Offset();
      const int corner = in.Next();
      // A bad index is stored all the same, so callers of ReadTsl must look at findings before
      // they use corners to index vertices.
      if (corner < 0 || corner >= vertex_count) {
        r.findings.Fault(place, "corner " + std::to_string(k) + " (" + AtByte(corner_at) + ") names vertex " +
                                    std::to_string(corner) + ", but the file has " + std::to_string(vertex_count) +
                                    " vertices (0 to " + std::to_string(vertex_count - 1) + ")");
      }
      p.corners.push_back(corner);
    }
    if (in.AtEnd()) return ends("before the ramp of polygon " + std::to_string(i));
    const std::size_t ramp_at = in.Offset();
    p.ramp = in.Next();
    if (p.ramp < kFirstRamp || p.ramp > kLastRamp) {
      r.findings.Fault(place, "ramp " + std::to_string(p.ramp) + " (" + AtByte(ramp_at) + ") is not one of the colour ramps 1 to 15");
    }
    r.object.polygons.push_back(std::move(p));
  }
  if (in.Offset() < bytes.size()) {
    r.findings.Warning(AtByte(in.Offset()), std::to_string(bytes.size() - in.Offset()) +
                                                " bytes after the last polygon, which the show ignores");
  }
  // Means only that the reading got to the last polygon; limits, corners or ramps may still have
  // faults, which is why DecodeTsl asks findings instead.
  r.complete = true;
  return r;
}

TslObject DecodeTsl(std::span<const std::uint8_t> bytes) {
  TslReading reading = ReadTsl(bytes);
  if (reading.findings.HasFaults()) throw DataError(reading.findings.FirstFault());
  // A member of a local is not moved on return by itself; without std::move the vertex and polygon
  // lists would be copied.
  return std::move(reading.object);
}

TslObject ReadTslFile(const std::filesystem::path& path) { return DecodeTsl(ReadFileBytes(path)); }

// The bytes are built in a local vector, so a throw halfway hands no partial file to the caller.
// There is no lower limit on the two counts: an empty object gives just two zero words.
std::vector<std::uint8_t> EncodeTsl(const TslObject& object) {
  // Both counts are checked before anything is written, which also keeps the casts to 16 bits
  // below from cutting them short.
  if (object.vertices.size() > kMaxObjectVertices) {
    throw DataError("the object has " + std::to_string(object.vertices.size()) + " vertices; the show takes at most 300");
  }
  if (object.polygons.size() > kMaxObjectPolygons) {
    throw DataError("the object has " + std::to_string(object.polygons.size()) + " polygons; the show takes at most 300");
  }
  std::vector<std::uint8_t> out;
  PutWord(out, static_cast<std::int16_t>(object.vertices.size()));
  for (const auto& v : object.vertices) {
    for (std::int16_t c : v) PutWord(out, c);
  }
  PutWord(out, static_cast<std::int16_t>(object.polygons.size()));
  for (std::size_t i = 0; i < object.polygons.size(); i++) {
    const TslPolygon& p = object.polygons[i];
    const std::string which = "polygon " + std::to_string(i);
    if (p.corners.size() < kMinPolygonCorners || p.corners.size() > kMaxPolygonCorners) {
      throw DataError(which + " has " + std::to_string(p.corners.size()) + " corners; the show takes 3 to 20");
    }
    if (p.ramp < kFirstRamp || p.ramp > kLastRamp) throw DataError(which + " has ramp " + std::to_string(p.ramp) + ", not 1 to 15");
    PutWord(out, static_cast<std::int16_t>(p.corners.size()));
    for (int c : p.corners) {
      if (c < 0 || c >= static_cast<int>(object.vertices.size())) {
        throw DataError(which + " names vertex " + std::to_string(c) + " of " + std::to_string(object.vertices.size()));
      }
      PutWord(out, static_cast<std::int16_t>(c));
    }
    PutWord(out, static_cast<std::int16_t>(p.ramp));
  }
  return out;
}

}  // namespace formats
