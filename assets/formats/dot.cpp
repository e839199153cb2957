/*
 * Translates between ball lists and the bytes of a ball file. Reading notes problems as findings
 * and goes on as far as the bytes allow, then hands the balls it got to the distance check.
 * Encoding instead throws on too many balls and does not look at distances.
 */
#include "assets/formats/dot.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "assets/formats/bytes.h"

namespace formats {

DotReading ReadDot(std::span<const std::uint8_t> bytes) {
  DotReading r;
  WordReader in(bytes);
  if (in.AtEnd()) {
    r.findings.Fault(AtByte(0), "the file is " + std::to_string(bytes.size()) + " bytes, too short for the ball count");
    return r;
  }
  const int count = in.Next();
  if (count < 0 || count > kMaxBalls) {
    r.findings.Fault(AtByte(0), "ball count " + std::to_string(count) + " is outside 0 to 100");
    // A count above the limit is still followed, but a negative one gives no length to read by.
    if (count < 0) return r;
  }
  const std::size_t needed = 2 + 6 * static_cast<std::size_t>(count);
  if (bytes.size() < needed) {
    // The index counts the whole balls before the break: with 5 balls promised and 20 bytes
    // present, (20 - 2) / 6 = 3, so balls 0 to 2 are whole and ball 3 is cut.
    r.findings.Fault(AtByte(bytes.size()), "the file ends inside ball " + std::to_string((bytes.size() - 2) / 6) + ": " +
                                               std::to_string(count) + " balls need " + std::to_string(needed) +
                                               " bytes, the file has " + std::to_string(bytes.size()));
  }
  // Six bytes must remain for a ball, so a cut one is dropped, not half filled.
  for (int i = 0; i < count && in.Offset() + 6 <= bytes.size(); i++) {
    Ball b{};
    for (auto& c : b) c = in.Next();
    r.balls.push_back(b);
  }
  if (bytes.size() > needed) {
    r.findings.Warning(AtByte(needed), std::to_string(bytes.size() - needed) + " bytes after the last ball, which the show ignores");
  }
  CheckBallDistances(r.balls, [](std::size_t i) { return "ball " + std::to_string(i) + " at " + AtByte(2 + 6 * i); }, r.findings);
  // Speaks of length only: a file with a count of 120 and all its bytes is complete, yet has a
  // fault.
  r.complete = bytes.size() >= needed;
  return r;
}

void CheckBallDistances(const std::vector<Ball>& balls, const std::function<std::string(std::size_t)>& place,
                        Findings& findings) {
  for (std::size_t i = 0; i < balls.size(); i++) {
    const double d = std::hypot(double(balls[i][0]), double(balls[i][1]), double(balls[i][2]));
    // Tenths where they matter, so that a ball just past a limit does not read as on it.
    char distance[32];
    // Cut down to tenths, not rounded, so 1023.97 reads as 1023.9 beside a warning and not as the
    // 1024 that makes a fault.
    std::snprintf(distance, sizeof distance, "%.1f", std::floor(d * 10) / 10);
    if (const auto len = std::strlen(distance); len > 2 && std::strcmp(distance + len - 2, ".0") == 0) distance[len - 2] = '\0';
    if (d >= kViewerDistance) {
      findings.Fault(place(i), std::string("lies ") + distance +
                                   " units from the origin: turned toward the viewer it reaches the viewer at 1024 units, where it cannot be drawn");
    } else if (d > kSafeBallRadius) {
      findings.Warning(place(i), std::string("lies ") + distance +
                                     " units from the origin, beyond 385: in some turns its ball is cut by the edge of the screen");
    }
  }
}

std::vector<std::uint8_t> EncodeDot(const std::vector<Ball>& balls) {
  if (balls.size() > kMaxBalls) {
    throw DataError(std::to_string(balls.size()) + " balls; the show takes at most 100");
  }
  std::vector<std::uint8_t> out;
  // The check above keeps the count within the word; an empty list gives just two zero bytes.
  PutWord(out, static_cast<std::int16_t>(balls.size()));
  for (const Ball& b : balls) {
    for (std::int16_t c : b) PutWord(out, c);
  }
  return out;
}

}  // namespace formats
