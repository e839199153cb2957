// FFmpeg input and output on descriptors the host opened itself, so that a file name is
// only ever a file name: no URL protocol ("pipe:", "tcp:", ...) is reachable from it.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <memory>
#include <string>

#include "host/video/module_api.h"

namespace host::video {

std::string AvError(int code);

struct AvioDeleter {
  void operator()(AVIOContext* io) const;
};
using AvioPtr = std::unique_ptr<AVIOContext, AvioDeleter>;

// Writes to the target's descriptor: seekable for a regular file; for a FIFO or device
// (non-blocking) a write that makes no progress asks the target whether to give up.
// `state` must outlive the context.
struct WriteState {
  const OutputTarget* target = nullptr;
  int error = 0;  // the errno of the first failed write, or 0
  bool gave_up = false;
};
AvioPtr OpenWriter(WriteState* state);

// Reads a descriptor from offset 0 with pread, independent of any other context on it.
AvioPtr OpenReader(int fd, bool seekable);

// Lets a muxer read back what it wrote (MP4's moving of its index to the front) through
// the target's descriptor, and nothing else: every other open is refused.
void RouteMuxerOpens(AVFormatContext* format, const OutputTarget* target);

// The reason of a failed write, in words: the descriptor's errno if it set one.
std::string WriteFailure(const WriteState& state, int av_code);

}  // namespace host::video
