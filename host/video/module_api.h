// What passes between the programs and the video module (retrace-video.so), the one part
// of the host that links FFmpeg. A program loads the module only when it records or joins
// recordings, so a run that records nothing maps none of FFmpeg's libraries.
// Both sides are built from this header in one build; the entry's name carries the
// interface's version, so a stale module is refused rather than misread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/frame.h"

namespace host::video {

enum class Container { kMp4, kMkv };

// fast: H.264 at x264's fastest settings (the quickest to record, the largest file).
// share: H.264 tuned for flat-shaded art, about a quarter of fast's size, every frame at
//        least 45 dB PSNR against the exact pixels; the default for .mp4.
// lossless: FFV1, the exact pixels; the default for .mkv, refused for .mp4.
enum class Quality { kFast, kShare, kLossless };

// An open output: a descriptor (>= 3, owned by the caller) and how it may be written.
struct OutputTarget {
  int fd = -1;
  std::string path;        // for messages only; FFmpeg never opens it
  bool seekable = true;    // a regular file; a FIFO or device is written straight through
  Container container = Container::kMp4;
  // Asked while a write to a non-seekable output makes no progress, with the time it has
  // made none; true gives the write up (the output then fails with "nobody reads it").
  std::function<bool(std::int64_t stalled_ms)> give_up;
};

struct EncoderSettings {
  OutputTarget output;
  Quality quality = Quality::kShare;
  int scale = 4;  // the recording is scale x 320 by scale x 240, nearest-neighbour
  // The encoder's own threads, fitted by the caller to the cores it may use (H.264's
  // each encode a frame of their own; FFV1's share each frame in slices).
  int threads = 1;
};

// Every call returns false and puts the reason (without the file name) in `error` when it fails.
class Encoder {
 public:
  virtual ~Encoder() = default;
  // Converts and encodes one displayed frame; `retrace` places it in time.
  virtual bool Encode(std::int64_t retrace, const std::uint8_t* pixels, const pc::RgbPalette& rgb,
                      std::string* error) = 0;
  // Drains the encoder and completes the file (index, chapters); a recording of no frame
  // gets one black frame, so that it is still a video.
  virtual bool Finish(std::string* error) = 0;
};

struct JoinInput {
  int fd = -1;        // open for reading, owned by the caller
  std::string path;   // for messages
  std::string title;  // the chapter's name
  // Where its first frame lies in the joined video, in frames (retraces) from the joined
  // video's first frame, as the show placed it; -1: right after the input before.
  std::int64_t at = -1;
  // Its length in frames, from its first frame to the end of its last; 0: read from it.
  std::int64_t frames = 0;
  // false: the input goes on the chapter of the input before (a piece of one recording).
  bool new_chapter = true;
};

// Joins parts into an output one at a time, as they become ready (see ModuleApi::join);
// every call returns false with the reason once it fails, and the output is then unusable.
class Joiner {
 public:
  virtual ~Joiner() = default;
  // Copies the part's packets in after those of the part before (or at its `at`).
  virtual bool Add(const JoinInput& part, std::string* error) = 0;
  // Completes the file (index, chapters).
  virtual bool Finish(std::string* error) = 0;
};

struct ModuleApi {
  std::unique_ptr<Encoder> (*open_encoder)(const EncoderSettings& settings, std::string* error);
  // Copies every part's packets, in order, into `output` without re-encoding, one chapter
  // a part (or a run of parts, see JoinInput::new_chapter). The parts must share one codec
  // and picture format.
  bool (*join)(const std::vector<JoinInput>& parts, const OutputTarget& output, std::string* error);
  // The same, a part at a time, into a seekable output (a file): its chapters are written
  // with the trailer.
  std::unique_ptr<Joiner> (*open_joiner)(const OutputTarget& output, std::string* error);
};

}  // namespace host::video

// The module's one exported symbol.
#define RETRACE_VIDEO_ENTRY retrace_video_module_v3
extern "C" const host::video::ModuleApi* retrace_video_module_v3();
