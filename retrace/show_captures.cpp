/*
 * Gathers the segments' output into one show. Pictures are renamed into the show's folder as each
 * segment is added, while recordings are only listed until Finish joins them. The join takes them
 * in the order they were added.
 */
#include "retrace/show_captures.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "host/capture/png_frames.h"
#include "host/capture/sink_error.h"
#include "host/base/stop_signals.h"

namespace retrace {

namespace fs = std::filesystem;

ShowFrames::ShowFrames(fs::path dir) : dir_(std::move(dir)) { host::MakeFramesFolder(dir_); }

void ShowFrames::AddSegment(const fs::path& segment_dir, std::int64_t frame_offset) {
  std::error_code ec;
  if (!fs::is_directory(segment_dir, ec)) return;
  for (const auto& entry : fs::directory_iterator(segment_dir, ec)) {
    const std::string stem = entry.path().stem().string();
    std::int64_t index = 0;
    // The number must fill the whole stem: "00012" gives 12, "12a" is passed over.
    const auto [end, parse_error] = std::from_chars(stem.data(), stem.data() + stem.size(), index);
    // Only whole pictures carry a frame number; anything else is not the show's.
    if (parse_error != std::errc() || end != stem.data() + stem.size() || entry.path().extension() != ".png") continue;
    const fs::path to = dir_ / host::FrameFileName(index + frame_offset);
    // A rename cannot cross file systems, so both folders must be on the same one. With an offset
    // of 700, picture 5 becomes 705.
    fs::rename(entry.path(), to, ec);
    if (ec) throw host::SinkError("cannot write the frame " + to.string() + ": " + ec.message());
  }
}

ShowRecording::ShowRecording(const std::string& path) : join_(path, [] { return host::StopSignal() != 0; }) {
  written_.path = path;
}

void ShowRecording::AddSegment(host::video::RecordingPart piece, std::int64_t frames, std::int64_t first,
                               std::int64_t last) {
  pieces_.push_back(std::move(piece));
  written_.frames += frames;
  // -1 stands for nothing added yet.
  if (first_retrace_ < 0 || first < first_retrace_) first_retrace_ = first;
  last_retrace_ = std::max(last_retrace_, last);
}

void ShowRecording::Finish() {
  if (dropped_ || pieces_.empty()) {
    join_.Discard();
    return;
  }
  join_.Join(pieces_);
  // Both ends are included: retraces 70 to 139 make 70.
  written_.retraces = last_retrace_ - first_retrace_ + 1;
  host::SayRecordingWritten("retrace", written_);
}

}  // namespace retrace
