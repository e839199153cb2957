// The window's time bar: a band across the bottom of the picture with the time and the
// length ("1:10 / 4:13"), the part's name, and a seek bar with a tick where each part
// begins. Drawn on the 320 x 240 picture in the window only, so it reads at scale 1.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pc/timing.h"

namespace host::player {

struct TimeBarView {
  pc::Ticks position = 0;               // on the time line of what is played
  std::optional<pc::Ticks> length;      // none while unknown
  std::vector<pc::Ticks> part_starts;   // each part after the first
  std::string part;                     // "FACETS (2/5)"
  std::string speed;                    // "2X", or empty at normal speed
  bool paused = false;
  bool operator==(const TimeBarView&) const = default;
};

// The band's top row: a click or a drag at or below it is on the bar.
inline constexpr int kTimeBarTop = 240 - 24;

// Where along the seek bar a point of the picture lies, 0 to 1 (clamped).
double TimeBarFraction(double x);

// "1:10 / 4:13", or "1:10" while the length is unknown.
std::string TimeBarText(const TimeBarView& view);

// Draws the bar on a 320 x 240 picture of 0x00RRGGBB pixels.
void DrawTimeBar(void* texels, int pitch, const TimeBarView& view);

}  // namespace host::player
