// The captures of the headless show, made of its segments' own: the frames folder and the
// video. Each is opened before anything plays (so that a bad name is an error at once),
// is given the segments that belong to the show as it was played, and is completed by
// Finish on the run's one ending path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/capture/join_recordings.h"
#include "host/capture/recording_written.h"

namespace retrace {

// The show's frames folder: a segment's pictures are moved in, renumbered from the show's start.
class ShowFrames final : public host::Capture {
 public:
  // Creates the folder; throws SinkError when it cannot.
  explicit ShowFrames(std::filesystem::path dir);
  void OnFrame(const pc::Frame&) override {}
  // Moves every picture of `segment_dir` (named by the part's own frame numbers) in.
  void AddSegment(const std::filesystem::path& segment_dir, std::int64_t frame_offset);
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// The show's video: the segments' recordings joined without re-encoding, a chapter a part.
class ShowRecording final : public host::Capture {
 public:
  // Checks the name, loads the video module and opens the output; throws SinkError.
  explicit ShowRecording(const std::string& path);
  void OnFrame(const pc::Frame&) override {}
  // A piece of the show's video: its `frames`, from show retrace `first` to `last`.
  void AddSegment(host::video::RecordingPart piece, std::int64_t frames, std::int64_t first, std::int64_t last);
  // Leaves no video: a segment's recording failed, and its message was given.
  void Drop() { dropped_ = true; }
  // Joins what was added (nothing added: no video).
  void Finish() override;

 private:
  host::video::RecordingJoin join_;
  std::vector<host::video::RecordingPart> pieces_;
  host::RecordingWritten written_;
  std::int64_t first_retrace_ = -1, last_retrace_ = -1;
  bool dropped_ = false;
};

}  // namespace retrace
