// A web build has neither libpng nor the video encoders: asking for PNG frames or a
// recording is refused with a message before the program starts, as an unwritable
// path would be. The frame log works as everywhere.
#include "host/png_sink.h"
#include "host/sink_error.h"
#include "host/video_sink.h"

namespace host {

namespace {
constexpr const char* kNoPng = "the browser build writes no PNG frames (--frame-log works)";
constexpr const char* kNoVideo = "the browser build records no video (--frame-log works)";
}  // namespace

std::vector<std::uint8_t> EncodeIndexedPng(std::span<const std::uint8_t>, int, int,
                                           std::span<const std::uint8_t, 768>) {
  throw SinkError(kNoPng);
}

PngFrameSink::PngFrameSink(std::filesystem::path dir) : dir_(std::move(dir)) { throw SinkError(kNoPng); }
void PngFrameSink::OnFrame(const pc::Frame&) { throw SinkError(kNoPng); }

struct VideoSink::Encoder {};

VideoSink::VideoSink(const std::string&, int) { throw SinkError(kNoVideo); }
VideoSink::~VideoSink() = default;
void VideoSink::OnFrame(const pc::Frame&) { throw SinkError(kNoVideo); }
void VideoSink::Finish() {}
std::int64_t VideoSink::frames_written() const { return 0; }

}  // namespace host
