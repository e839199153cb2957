/*
 * Reads points from text into a PointList, can turn or thin the list, and rounds it into balls
 * that can be written out again as text. The two vectors of a PointList run in parallel, so
 * whatever adds or drops a point must do the same to its line number, which PlaceBalls uses to say
 * where a fault lies. Thinning helps against the limit on balls only if it is done before
 * PlaceBalls. Input that cannot be used throws DataError, while input that is skipped or doubtful
 * becomes a warning in the Findings.
 */
#include "tools/retrace-data/xyz_text.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>

#include "tools/retrace-data/decimal.h"

namespace rdata {

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
// 127 give where char is signed.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// What a field that is a special value of floating point is called, or empty.
std::string NonFinite(const std::string& field) {
  std::string w = Lower(field);
  // One sign is dropped first, so "-1.#INF" is compared as "1.#inf".
  if (!w.empty() && (w[0] == '+' || w[0] == '-')) w.erase(0, 1);
  if (w == "nan" || w == "nan(ind)" || w == "-nan(ind)") return "NaN (not a number)";
  if (w == "inf" || w == "infinity" || w == "1.#inf") return "infinite";
  return {};
}

std::optional<double> Number(const std::string& field) {
  if (field.empty()) return std::nullopt;
  return ParseDecimal(std::string_view(field).substr(field[0] == '+' ? 1 : 0));
}

// The fields of a line: a spreadsheet's list with semicolons between (where a comma is
// the decimal point), else spaces, tabs and commas between.
std::vector<std::string> Fields(std::string line) {
  std::vector<std::string> fields;
  // The choice is made line by line: "1,5;2;3" gives 1.5, 2 and 3, but "1,5 2 3" gives four
  // fields. Empty fields vanish, so "1;;3" has two.
  if (line.find(';') != std::string::npos) {
    std::replace(line.begin(), line.end(), ';', ' ');
    std::replace(line.begin(), line.end(), ',', '.');
  } else {
    std::replace(line.begin(), line.end(), ',', ' ');
  }
  std::istringstream words(line);
  std::string word;
  while (words >> word) fields.push_back(word);
  return fields;
}

}  // namespace

// Drops the warnings only; a DataError still reaches the caller.
PointList ParseXyz(const std::string& text) {
  Findings ignored;
  return ParseXyz(text, ignored);
}

PointList ParseXyz(const std::string& text, Findings& notes) {
  static constexpr const char* kAxis[] = {"x", "y", "z"};
  PointList list;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool wide_told = false;
  while (std::getline(in, line)) {
    number++;
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // a byte order mark
    // A marker that is not found gives npos, the largest value, so min picks the one present, or
    // keeps the whole line if neither is.
    line = line.substr(0, std::min(line.find('#'), line.find("//")));
    const std::vector<std::string> w = Fields(line);
    if (w.empty()) continue;
    const std::string where = "line " + std::to_string(number);
    // This comes before the header test, or a first point such as "nan 1 2" would be skipped as a
    // header.
    for (std::size_t k = 0; k < w.size() && k < 3; k++) {
      const std::string special = NonFinite(w[k]);
      if (!special.empty()) throw DataError(where + ": the point's " + kAxis[k] + " is " + special);
    }
    bool numbers = true;
    // Short lines can pass too: "1 2" before the first point is no header and goes on to the error
    // for too few words.
    for (std::size_t k = 0; k < w.size() && k < 3; k++) numbers = numbers && Number(w[k]).has_value();
    if (list.points.empty()) {
      // Before the first point: a header of column names, or a scanner's count of points.
      if (!numbers) {
        std::string header = "'";
        // The line holds at least one word here, so the search cannot return npos, on which append
        // would throw.
        header.append(line, line.find_first_not_of(" \t"));
        header += "' is not a point: taken for a header and skipped";
        notes.Warning(where, header);
        continue;
      }
      // Digits only: a lone "-5" or "12.5" is no count and ends in the error below.
      if (w.size() == 1 && w[0].find_first_not_of("0123456789") == std::string::npos) {
        notes.Warning(where, "a count of points (" + w[0] + "), skipped");
        continue;
      }
    }
    if (w.size() < 3) {
      throw DataError(where + ": expected three numbers x y z, found " + std::to_string(w.size()) + (w.size() == 1 ? " word" : " words"));
    }
    Point3 p{};
    for (int k = 0; k < 3; k++) {
      const auto value = Number(w[static_cast<std::size_t>(k)]);
      if (!value) throw DataError(where + ": '" + w[static_cast<std::size_t>(k)] + "' is not a number");
      p[k] = *value;
    }
    if (w.size() > 3 && !wide_told) {
      notes.Warning(where, "the line has " + std::to_string(w.size()) + " columns: the first three are taken as x y z, the rest (colours, normals...) left out");
      wide_told = true;
    }
    list.points.push_back(p);
    list.lines.push_back(number);
  }
  return list;
}

// With y up, (1, 2, 3) becomes (-1, 3, 2); swapping y and z without negating x would mirror the
// shape. With x up it becomes (2, 3, 1).
PointList TurnUp(PointList list, PointsUp up) {
  for (Point3& p : list.points) {
    if (up == PointsUp::kY) p = {-p[0], p[2], p[1]};
    if (up == PointsUp::kX) p = {p[1], p[2], p[0]};
  }
  return list;
}

// For x = 0, 1, 2, 9, 10 and most = 3, the middle is 4.4, so 2 is taken first, then 10 (gap 8),
// then 0 (gap 2); the result is 0, 2, 10.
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
    // Below any distance, so that a duplicate with gap 0 can still be picked and exactly `most`
    // points are chosen.
    double widest = -1;
    for (std::size_t i = 0; i < n; i++) {
      if (chosen[i]) continue;
      // gap[i] is the distance to the nearest chosen point; only the newest choice can shorten it,
      // so one comparison per round is enough.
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
    // Where counts from 0, so index kMaxBalls is the first point over the limit. The numbers in
    // the message are written out and must follow that constant.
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
      const double value = toward_origin ? std::trunc(p[k]) : std::round(p[k]);
      // Written as a negation so that NaN fails as well. It must precede the cast, which is
      // undefined for a value out of range.
      if (!(value >= -32768 && value <= 32767)) {
        throw DataError(list.Where(i) + ": a coordinate does not fit a signed 16-bit whole number");
      }
      b[k] = static_cast<std::int16_t>(value);
    }
    balls.push_back(b);
  }
  // Points closer than a unit become one ball: a cloud in small units loses its shape.
  std::set<Ball> places(balls.begin(), balls.end());
  // Warns only if at least two balls are lost and under nine tenths of the places remain: 20 balls
  // on 18 places pass, on 17 they do not.
  if (balls.size() >= 4 && places.size() < balls.size() - 1 && places.size() * 10 < balls.size() * 9) {
    notes.Warning("", std::to_string(balls.size()) + " points fall on only " + std::to_string(places.size()) +
                          " places once rounded to whole units" +
                          (options.fit ? std::string(": a few points far from the rest leave the others close together")
                                       : std::string(": --fit 385 spreads them across the screen")));
  }
  Findings distances;
  // Each point gave one ball in the same order, so a ball's index also finds its line in the list.
  CheckBallDistances(balls, [&](std::size_t i) { return list.Where(i); }, distances);
  for (const Finding& f : distances.All()) {
    if (f.kind == Finding::Kind::kFault) throw DataError(f.where + ": the point " + f.what);
    notes.Warning(f.where, "the point " + f.what);
  }
  return balls;
}

// The heading lines start with '#', so ParseXyz skips them when reading the text back; a line
// break in `source` would end that comment early.
std::string WriteXyz(const std::vector<Ball>& balls, const std::string& source) {
  std::ostringstream out;
  out << "# " << source << ": a ball object of the show, written by retrace-data dot2xyz\n"
      << "# " << balls.size() << " balls, one per line: x (the viewer sees +x on the left), y (+y toward the viewer), z (up)\n";
  for (const Ball& b : balls) out << b[0] << ' ' << b[1] << ' ' << b[2] << '\n';
  return out.str();
}

}  // namespace rdata
