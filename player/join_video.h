// Joins recordings of the parts into one video without encoding again, with a chapter
// per part named after it. The recordings come from the same encoder settings (the same
// codec, size and frame rate), as the parts' --record writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace retrace {

struct VideoPart {
  std::string path;
  std::string title;
  std::int64_t frames = 0;  // its length, in frames of the display's rate
};

// Throws SinkError with the reason when a file cannot be read or written; a joined file
// that could not be completed is removed.
void JoinVideos(const std::vector<VideoPart>& parts, const std::string& output);

}  // namespace retrace
