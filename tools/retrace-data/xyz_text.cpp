/*
 * Turns text into points and points into balls, and writes balls back as text. A PointList carries
 * each point's line number beside its coordinates, so a later error can still name the line it
 * came from. Points and lines must therefore stay the same length and in the same order, and Thin
 * and ParseXyz add to both together. Input that cannot be used ends in a DataError; lesser
 * findings go to the caller's notes.
 */
#include "tools/retrace-data/xyz_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "tools/retrace-data/decimal.h"

namespace rdata {

PointList ParseXyz(const std::string& text) {
  PointList list;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number matches what an editor shows.
    number++;
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // a byte order mark
    line = line.substr(0, line.find('#'));
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream words(line);
    std::vector<std::string> w;
    std::string word;
    while (words >> word) w.push_back(word);
    if (w.empty()) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (w.size() != 3) throw DataError(where + "expected three numbers x y z, found " + std::to_string(w.size()) + " words");
    Point3 p{};
    for (int k = 0; k < 3; k++) {
      // One leading '+' is dropped before parsing, so "+1.5" is read as 1.5.
      const auto value = ParseDecimal(std::string_view(w[k]).substr(w[k][0] == '+' ? 1 : 0));
      if (!value) throw DataError(where + "'" + w[k] + "' is not a number");
      p[k] = *value;
    }
    list.points.push_back(p);
    list.lines.push_back(number);
  }
  return list;
}

PointList TurnUp(PointList list, PointsUp up) {
  for (Point3& p : list.points) {
    // Swapping y and z alone would mirror the cloud; negating x as well keeps it a rotation. (1,
    // 2, 3) becomes (-1, 3, 2).
    if (up == PointsUp::kY) p = {-p[0], p[2], p[1]};
    if (up == PointsUp::kX) p = {p[1], p[2], p[0]};
  }
  return list;
}

// For points at 0, 1, 2, 3 and 10 on a line and most = 3, the middle is 3.2, so 3 is taken first,
// then 10 (gap 7), then 0 (gap 3); the result is 0, 3, 10. The work grows with n times most.
PointList Thin(const PointList& list, std::size_t most) {
  const std::size_t n = list.points.size();
  if (n <= most) return list;
  auto distance = [&](std::size_t a, std::size_t b) {
    const Point3 &p = list.points[a], &q = list.points[b];
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
  };
  // Start from the point nearest the middle of the cloud.
  Point3 middle{0, 0, 0};
  for (const Point3& p : list.points) {
    for (int k = 0; k < 3; k++) middle[k] += p[k] / static_cast<double>(n);
  }
  std::size_t first = 0;
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < n; i++) {
    const Point3& p = list.points[i];
    const double d = std::hypot(p[0] - middle[0], p[1] - middle[1], p[2] - middle[2]);
    if (d < nearest) {
      nearest = d;
      first = i;
    }
  }
  std::vector<bool> chosen(n, false);
  std::vector<double> gap(n, std::numeric_limits<double>::infinity());
  std::size_t next = first;
  for (std::size_t k = 0; k < most; k++) {
    chosen[next] = true;
    std::size_t farthest = next;
    // Below any real gap, so duplicates of a chosen point, whose gap is 0, can still be picked to
    // fill the count.
    double widest = -1;
    for (std::size_t i = 0; i < n; i++) {
      if (chosen[i]) continue;
      // The gap is the distance to the nearest chosen point, so only the newest one needs
      // comparing.
      gap[i] = std::min(gap[i], distance(i, next));
      if (gap[i] > widest) {
        widest = gap[i];
        farthest = i;
      }
    }
    next = farthest;
  }
  PointList thinned;
  for (std::size_t i = 0; i < n; i++) {
    if (!chosen[i]) continue;
    thinned.points.push_back(list.points[i]);
    thinned.lines.push_back(list.lines[i]);
  }
  return thinned;
}

std::vector<Ball> PlaceBalls(const PointList& list, const PlacementOptions& options, Findings& notes) {
  if (list.points.size() > kMaxBalls) {
    throw DataError(std::to_string(list.points.size()) + " points; the show takes at most 100 balls (" + list.Where(kMaxBalls) +
                    " holds the 101st)");
  }
  std::vector<Point3> points = list.points;
  const double factor = CentreAndScale(points, options, "point");
  std::vector<Ball> balls;
  for (std::size_t i = 0; i < points.size(); i++) {
    Ball b{};
    const Point3 p{points[i][0] * factor, points[i][1] * factor, points[i][2] * factor};
    // Rounding must not carry a point past the fit it was scaled to: such a point is
    // rounded toward the origin instead.
    const bool toward_origin = options.fit && std::hypot(std::round(p[0]), std::round(p[1]), std::round(p[2])) > *options.fit;
    for (int k = 0; k < 3; k++) {
      // With a fit of 10, (7.5, 6.6, 0) would round to (8, 7, 0), length 10.63, so it is cut to
      // (7, 6, 0). Truncating never lengthens a point.
      const double value = toward_origin ? std::trunc(p[k]) : std::round(p[k]);
      // Written as a negation so that NaN fails too, and tested before the cast, which is
      // undefined for values out of range.
      if (!(value >= -32768 && value <= 32767)) {
        throw DataError(list.Where(i) + ": a coordinate does not fit a signed 16-bit whole number");
      }
      b[k] = static_cast<std::int16_t>(value);
    }
    balls.push_back(b);
  }
  // Collected apart from notes so that a fault can be thrown and the rest passed on as warnings,
  // both worded for points.
  Findings distances;
  CheckBallDistances(balls, [&](std::size_t i) { return list.Where(i); }, distances);
  for (const Finding& f : distances.All()) {
    if (f.kind == Finding::Kind::kFault) throw DataError(f.where + ": the point " + f.what);
    notes.Warning(f.where, "the point " + f.what);
  }
  return balls;
}

// The header lines start with '#', so ParseXyz skips them when the text is read back.
std::string WriteXyz(const std::vector<Ball>& balls, const std::string& source) {
  std::ostringstream out;
  out << "# " << source << ": a ball object of the show, written by retrace-data dot2xyz\n"
      << "# " << balls.size() << " balls, one per line: x (the viewer sees +x on the left), y (+y toward the viewer), z (up)\n";
  for (const Ball& b : balls) out << b[0] << ' ' << b[1] << ' ' << b[2] << '\n';
  return out.str();
}

}  // namespace rdata
