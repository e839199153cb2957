#include "tools/retrace-data/xyz_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace rdata {

PointList ParseXyz(const std::string& text) {
  PointList list;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    number++;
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
      const char* begin = w[k].data() + (w[k][0] == '+' ? 1 : 0);
      const auto [end, ec] = std::from_chars(begin, w[k].data() + w[k].size(), p[k]);
      if (ec != std::errc() || end != w[k].data() + w[k].size() || !std::isfinite(p[k])) {
        throw DataError(where + "'" + w[k] + "' is not a number");
      }
    }
    list.points.push_back(p);
    list.lines.push_back(number);
  }
  return list;
}

std::vector<Ball> PlaceBalls(const PointList& list, const PlacementOptions& options, Findings& notes) {
  if (list.points.size() > kMaxBalls) {
    throw DataError(std::to_string(list.points.size()) + " points; the show takes at most 100 balls (line " +
                    std::to_string(list.lines[kMaxBalls]) + " holds the 101st)");
  }
  std::vector<Point3> points = list.points;
  const double factor = CentreAndScale(points, options, "point");
  std::vector<Ball> balls;
  for (std::size_t i = 0; i < points.size(); i++) {
    Ball b{};
    for (int k = 0; k < 3; k++) {
      const double value = std::round(points[i][k] * factor);
      if (!(value >= -32768 && value <= 32767)) {
        throw DataError("line " + std::to_string(list.lines[i]) + ": a coordinate does not fit a signed 16-bit whole number");
      }
      b[k] = static_cast<std::int16_t>(value);
    }
    balls.push_back(b);
  }
  Findings distances;
  CheckBallDistances(balls, [&](std::size_t i) { return "line " + std::to_string(list.lines[i]); }, distances);
  for (const Finding& f : distances.All()) {
    if (f.kind == Finding::Kind::kFault) throw DataError(f.where + ": the point " + f.what);
    notes.Warning(f.where, "the point " + f.what);
  }
  return balls;
}

std::string WriteXyz(const std::vector<Ball>& balls, const std::string& source) {
  std::ostringstream out;
  out << "# " << source << ": a ball object of the show, written by retrace-data dot2xyz\n"
      << "# " << balls.size() << " balls, one per line: x (the viewer sees +x on the left), y (+y toward the viewer), z (up)\n";
  for (const Ball& b : balls) out << b[0] << ' ' << b[1] << ' ' << b[2] << '\n';
  return out.str();
}

}  // namespace rdata
