// Joins part recordings (each a whole run of one program, or a piece of one) into one
// video without re-encoding, with one chapter a part, as players show them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/video/module_api.h"

namespace host {
class OutputDescriptor;
}  // namespace host

namespace host::video {


struct RecordingPart {
  RecordingPart(std::string path_, std::string title_) : path(std::move(path_)), title(std::move(title_)) {}

  std::string path;   // an .mp4 or .mkv recording
  std::string title;  // the chapter's name, e.g. the program's
  std::int64_t at = -1;     // its first frame in the joined video, in frames (see JoinInput::at)
  std::int64_t frames = 0;  // its length in frames (see JoinInput::frames)
  bool new_chapter = true;  // false: a piece of the chapter before
  std::string name;   // how messages name it, when not by its path (a temporary file's)

  const std::string& shown_as() const { return name.empty() ? path : name; }
};

// An output (.mp4 or .mkv, the container of the parts' codec: H.264 in either, FFV1 in
// .mkv only) written as a recording is written: under a temporary name, renamed when
// whole. The parts must come from one recording setting (codec, size, quality).
class RecordingJoin {
 public:
  // Checks the name, loads the video module and opens the output; throws SinkError naming
  // the file and the reason. `stop_requested` is asked while a FIFO waits for its reader.
  explicit RecordingJoin(std::string output, const std::function<bool()>& stop_requested = nullptr);
  ~RecordingJoin();  // an output not joined leaves nothing
  RecordingJoin(const RecordingJoin&) = delete;
  RecordingJoin& operator=(const RecordingJoin&) = delete;

  // Writes the parts and puts the file in place; throws SinkError naming the output and
  // the reason on any failure, and then leaves no output behind. Once only.
  void Join(const std::vector<RecordingPart>& parts);
  // The same a part at a time, while later parts are still being recorded (a regular
  // file only: see seekable()); Finish puts the file in place.
  void Add(const RecordingPart& part);
  void Finish();
  bool seekable() const;
  bool added() const { return joiner_ != nullptr; }
  // Writes a video of one black frame, as a recording of no frame is, in the settings'
  // codec and size, and puts the file in place; throws SinkError like Join.
  void JoinNothing(Quality quality, int scale);
  // Leaves no output behind.
  void Discard();

 private:
  std::string output_;
  const ModuleApi* module_ = nullptr;
  std::unique_ptr<OutputDescriptor> file_;
  OutputTarget target_;  // what the joiner writes to
  std::unique_ptr<Joiner> joiner_;

  OutputTarget Target() const;
  [[noreturn]] void Fail(const std::string& why);
  void Commit();
};

// Opens `output` and joins the parts into it (see RecordingJoin).
void JoinRecordings(const std::vector<RecordingPart>& parts, const std::string& output);

}  // namespace host::video
