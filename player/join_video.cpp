/*
 * Copies the compressed packets of several recordings into one container, moving each part's
 * timestamps past the frames before it. JoinVideos is the way in; Join does the work and reports
 * failure by throwing, upon which JoinVideos deletes the output. The order in Join matters: the
 * stream and chapters are set up before the header is written, packets follow in part order, and
 * the trailer comes last.
 */
#include "player/join_video.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <cstdio>
#include <memory>

#include "host/sink_error.h"

namespace retrace {

namespace {

// One frame of the display: 420 000 / 25 175 000 s.
constexpr AVRational kFrame{420'000, 25'175'000};

struct InputDeleter {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
// The output's I/O context is closed first because avformat_free_context does not close it. After
// a complete join it is already null.
struct OutputDeleter {
  void operator()(AVFormatContext* c) const {
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
using Input = std::unique_ptr<AVFormatContext, InputDeleter>;
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

Input OpenInput(const std::string& path) {
  AVFormatContext* raw = nullptr;
  // Only local files: the name is never taken for a URL or a device.
  const AVInputFormat* format = nullptr;
  const std::string url = "file:" + path;
  if (const int e = avformat_open_input(&raw, url.c_str(), format, nullptr); e < 0)
    throw host::SinkError("cannot read " + path + ": " + AvError(e));
  // Owned only from here: avformat_open_input frees the context itself when it fails.
  Input input(raw);
  if (const int e = avformat_find_stream_info(raw, nullptr); e < 0)
    throw host::SinkError("cannot read " + path + ": " + AvError(e));
  // Join uses stream 0 of each input without looking further, so exactly one video stream is
  // required.
  if (raw->nb_streams != 1 || raw->streams[0]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
    throw host::SinkError(path + " is not a recording of one part");
  return input;
}

void Join(const std::vector<VideoPart>& parts, const std::string& output) {
  Input first = OpenInput(parts.front().path);
  AVFormatContext* raw = nullptr;
  // The container format is guessed from the output's file name.
  if (const int e = avformat_alloc_output_context2(&raw, nullptr, nullptr, output.c_str()); e < 0 || !raw)
    throw host::SinkError("cannot write " + output + ": " + AvError(e));
  Output out(raw);
  AVStream* stream = avformat_new_stream(raw, nullptr);
  if (!stream || avcodec_parameters_copy(stream->codecpar, first->streams[0]->codecpar) < 0)
    throw host::SinkError("cannot write " + output);
  // A codec tag belongs to its container; 0 lets the muxer choose its own.
  stream->codecpar->codec_tag = 0;
  // Only a wish: writing the header may change the time base, so the packet loop reads it back
  // from the stream.
  stream->time_base = kFrame;
  stream->avg_frame_rate = av_inv_q(kFrame);

  // The chapters, known from the parts' lengths before anything is written.
  raw->chapters = static_cast<AVChapter**>(av_calloc(parts.size(), sizeof(AVChapter*)));
  if (!raw->chapters) throw host::SinkError("out of memory");
  std::int64_t at = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (!chapter) throw host::SinkError("out of memory");
    // Once counted in nb_chapters, a chapter is freed with the context, also when a later step
    // throws.
    raw->chapters[raw->nb_chapters++] = chapter;
    chapter->id = static_cast<std::int64_t>(i + 1);
    chapter->time_base = kFrame;
    chapter->start = at;
    // Parts of 100 and 50 frames give chapters 0 to 100 and 100 to 150.
    chapter->end = at + parts[i].frames;
    av_dict_set(&chapter->metadata, "title", parts[i].title.c_str(), 0);
    at += parts[i].frames;
  }

  const std::string url = "file:" + output;
  if (const int e = avio_open(&raw->pb, url.c_str(), AVIO_FLAG_WRITE); e < 0)
    throw host::SinkError("cannot write " + output + ": " + AvError(e));
  AVDictionary* options = nullptr;
  // Moves the MP4 index to the front of the file, so that playback can begin before all of it is
  // read.
  if (std::string(raw->oformat->name).find("mp4") != std::string::npos) av_dict_set(&options, "movflags", "+faststart", 0);
  const int header = avformat_write_header(raw, &options);
  av_dict_free(&options);
  if (header < 0) throw host::SinkError("cannot write " + output + ": " + AvError(header));

  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  std::int64_t offset = 0;  // frames before this part
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Input input = i == 0 ? std::move(first) : OpenInput(parts[i].path);
    const AVRational in_base = input->streams[0]->time_base;
    // Rescaled from the total frame count each time, so rounding does not add up. In a 1/1000 s
    // time base, 100 frames give 1668 and 200 give 3337, not 3336.
    const std::int64_t shift = av_rescale_q(offset, kFrame, stream->time_base);
    while (av_read_frame(input.get(), packet.get()) >= 0) {
      av_packet_rescale_ts(packet.get(), in_base, stream->time_base);
      // A missing timestamp is a special value and must not be shifted.
      if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
      if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
      packet->stream_index = 0;
      packet->pos = -1;
      // Takes over the packet's data and leaves it blank, so one packet serves the whole loop.
      if (const int e = av_interleaved_write_frame(raw, packet.get()); e < 0)
        throw host::SinkError("cannot write " + output + ": " + AvError(e));
    }
    offset += parts[i].frames;
  }
  if (const int e = av_write_trailer(raw); e < 0) throw host::SinkError("cannot write " + output + ": " + AvError(e));
  // Closed here rather than in the deleter so that a failing last write is reported; the pointer
  // becomes null, so it is not closed twice.
  if (const int e = avio_closep(&raw->pb); e < 0) throw host::SinkError("cannot write " + output + ": " + AvError(e));
}

}  // namespace

void JoinVideos(const std::vector<VideoPart>& parts, const std::string& output) {
  if (parts.empty()) throw host::SinkError("nothing was recorded");
  av_log_set_level(AV_LOG_ERROR);
  try {
    Join(parts, output);
  } catch (...) {
    // Join's objects are gone by now, so the file is closed before it is removed.
    std::remove(output.c_str());
    throw;
  }
}

}  // namespace retrace
