// Joins part recordings (each a whole run of one program) into one video without
// re-encoding, with one chapter a part, as players show them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host::video {

struct RecordingPart {
  RecordingPart(std::string path_, std::string title_) : path(std::move(path_)), title(std::move(title_)) {}

  std::string path;   // an .mp4 or .mkv recording
  std::string title;  // the chapter's name, e.g. the program's
  std::int64_t at = -1;     // its first frame's place, in frames (see JoinInput::at)
  bool new_chapter = true;  // false: a piece of the chapter before
  std::string name;   // how messages name it, when not by its path (a temporary file's)

  const std::string& shown_as() const { return name.empty() ? path : name; }
};

// Writes `output` (.mp4 or .mkv, the container of the parts' codec: H.264 in either,
// FFV1 in .mkv only) as a recording is written: under a temporary name, renamed when
// whole. The parts must come from one recording setting (codec, size, quality). Loads
// the video module; throws SinkError naming the file and the reason on any failure, and
// then leaves no output behind.
void JoinRecordings(const std::vector<RecordingPart>& parts, const std::string& output);

}  // namespace host::video
