// Joins part recordings (each a whole run of one program) into one video without
// re-encoding, with one chapter a part, as players show them.
#pragma once

#include <string>
#include <vector>

namespace host::video {

struct RecordingPart {
  std::string path;   // an .mp4 or .mkv recording
  std::string title;  // the chapter's name, e.g. the program's
};

// Writes `output` (.mp4 or .mkv, the container of the parts' codec: H.264 in either,
// FFV1 in .mkv only) as a recording is written: under a temporary name, renamed when
// whole. The parts must come from one recording setting (codec, size, quality). Loads
// the video module; throws SinkError naming the file and the reason on any failure, and
// then leaves no output behind.
void JoinRecordings(const std::vector<RecordingPart>& parts, const std::string& output);

}  // namespace host::video
