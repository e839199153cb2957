// Joins part recordings into one file without re-encoding: the packets of each part are
// copied in order, moved in time to follow the part before, and each part becomes a
// chapter named by its title.
#include <algorithm>
#include <cstring>

#include "host/video/encoder.h"
#include "host/video/fd_io.h"

extern "C" {
#include <libavutil/mem.h>
}

namespace host::video {

namespace {

struct Failure {
  std::string reason;
};

struct InputDeleter {
  void operator()(AVFormatContext* f) const {
    AVIOContext* io = f->pb;
    avformat_close_input(&f);
    AvioDeleter()(io);
  }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;

struct OutputDeleter {
  void operator()(AVFormatContext* f) const { avformat_free_context(f); }
};

struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Opens a part as MP4 or Matroska through its descriptor; nothing else is read. The
// first look at a part reads its stream's parameters from its first frames as well; the
// second only needs its packets, which the container's own header locates.
enum class Look { kFirst, kAgain };
InputPtr OpenPart(const JoinInput& part, Look look, int* stream_index) {
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) throw Failure{"out of memory"};
  AvioPtr io = OpenReader(part.fd, true);
  if (!io) {
    avformat_free_context(raw);
    throw Failure{"out of memory"};
  }
  raw->pb = io.release();
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  raw->format_whitelist = av_strdup("mov,mp4,m4a,3gp,3g2,mj2,matroska,webm");
  RouteMuxerOpens(raw, nullptr);  // a part may not name other files
  AVIOContext* pb = raw->pb;
  if (const int r = avformat_open_input(&raw, "", nullptr, nullptr); r < 0) {
    AvioDeleter()(pb);  // avformat_open_input freed the context, not our I/O
    throw Failure{part.path + ": not a recording (" + AvError(r) + ")"};
  }
  InputPtr input(raw);
  if (look == Look::kFirst) {
    if (const int r = avformat_find_stream_info(raw, nullptr); r < 0)
      throw Failure{part.path + ": cannot read (" + AvError(r) + ")"};
  }
  *stream_index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (*stream_index < 0) throw Failure{part.path + ": holds no video"};
  return input;
}

bool SameFormat(const AVCodecParameters* a, const AVCodecParameters* b) {
  return a->codec_id == b->codec_id && a->width == b->width && a->height == b->height && a->format == b->format &&
         a->extradata_size == b->extradata_size &&
         (a->extradata_size == 0 || std::memcmp(a->extradata, b->extradata, a->extradata_size) == 0);
}

// Where a part lies in the joined video, in frames (retraces) from its first frame.
struct Place {
  std::int64_t at = 0;      // the part's first frame
  std::int64_t length = 0;  // to the end of its last frame
};

// A part's length in frames, read from its packets: to the end of its last frame.
std::int64_t MeasureFrames(const JoinInput& part, AVPacket* packet) {
  int index = 0;
  InputPtr input = OpenPart(part, Look::kAgain, &index);
  const AVRational base = input->streams[index]->time_base;
  std::int64_t start = AV_NOPTS_VALUE, end = 0;
  while (av_read_frame(input.get(), packet) >= 0) {
    if (packet->stream_index == index && packet->pts != AV_NOPTS_VALUE) {
      if (start == AV_NOPTS_VALUE) start = packet->pts;  // the first key frame shows first
      const std::int64_t last = av_rescale_q_rnd(packet->pts - start, base, kFrameDuration, AV_ROUND_NEAR_INF);
      end = std::max(end, last + 1);
    }
    av_packet_unref(packet);
  }
  if (start == AV_NOPTS_VALUE) throw Failure{part.path + ": holds no frame"};
  return end;
}

// Each part's place: where the caller put it, else right after the part before.
std::vector<Place> PlaceParts(const std::vector<JoinInput>& parts, AVPacket* packet) {
  std::vector<Place> places;
  std::int64_t end = 0;
  for (const JoinInput& part : parts) {
    Place p{part.at >= 0 ? part.at : end, part.frames > 0 ? part.frames : MeasureFrames(part, packet)};
    if (p.at < end) throw Failure{part.path + ": placed before the end of the part before it"};
    end = p.at + p.length;
    places.push_back(p);
  }
  return places;
}

// One chapter for each part that begins one, from its first frame to the next chapter's.
void AddChapters(AVFormatContext* out, const std::vector<JoinInput>& parts, const std::vector<Place>& places) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::int64_t end = places[i].at + places[i].length;
    if (!parts[i].new_chapter && out->nb_chapters > 0) {
      out->chapters[out->nb_chapters - 1]->end = end;
      continue;
    }
    if (out->nb_chapters > 0) out->chapters[out->nb_chapters - 1]->end = places[i].at;
    auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (!chapter || av_dynarray_add_nofree(&out->chapters, reinterpret_cast<int*>(&out->nb_chapters), chapter) < 0) {
      av_free(chapter);
      throw Failure{"out of memory"};
    }
    chapter->id = static_cast<std::int64_t>(out->nb_chapters);
    chapter->time_base = kFrameDuration;
    chapter->start = places[i].at;
    chapter->end = end;
    av_dict_set(&chapter->metadata, "title", parts[i].title.c_str(), 0);
  }
}

// The joined file being written: its muxer, its one stream and the decoding order so far.
struct Joined {
  AVFormatContext* out = nullptr;
  AVStream* stream = nullptr;
  WriteState* write = nullptr;
  std::int64_t last_dts = AV_NOPTS_VALUE;

  Failure WriteFailed(int code, const char* what) const {
    return Failure{std::string(what) + ": " + WriteFailure(*write, code)};
  }
};

// Copies a part's packets to its place. Each frame's time is its place in frames, put in
// the output's time base once, so that no rounding of the part's own container carries
// over: a frame shows at its time in the show, to the output container's tick.
void CopyPart(const JoinInput& part, const Place& place, InputPtr input, int index, AVPacket* packet, Joined& joined) {
  const AVRational in = input->streams[index]->time_base, out = joined.stream->time_base;
  std::int64_t start = AV_NOPTS_VALUE;
  for (;;) {
    const int r = av_read_frame(input.get(), packet);
    if (r == AVERROR_EOF) break;
    if (r < 0) throw Failure{part.path + ": cannot read (" + AvError(r) + ")"};
    if (packet->stream_index != index || packet->pts == AV_NOPTS_VALUE) {
      av_packet_unref(packet);
      continue;
    }
    if (start == AV_NOPTS_VALUE) start = packet->pts;  // the first key frame shows first
    const std::int64_t frame = av_rescale_q_rnd(packet->pts - start, in, kFrameDuration, AV_ROUND_NEAR_INF);
    const std::int64_t ahead = packet->dts != AV_NOPTS_VALUE ? av_rescale_q(packet->pts - packet->dts, in, out) : 0;
    packet->pts = av_rescale_q_rnd(place.at + frame, kFrameDuration, out, AV_ROUND_NEAR_INF);
    if (packet->dts != AV_NOPTS_VALUE) {
      // Decoding runs ahead of showing (B-frames) by as much as in the part, and stays
      // in order across the joins.
      std::int64_t dts = packet->pts - ahead;
      if (joined.last_dts != AV_NOPTS_VALUE) dts = std::max(dts, joined.last_dts + 1);
      if (dts > packet->pts) throw Failure{part.path + ": its frames cannot follow the part before it"};
      packet->dts = joined.last_dts = dts;
    }
    packet->duration = av_rescale_q(packet->duration, in, out);
    packet->stream_index = 0;
    packet->pos = -1;
    if (const int w = av_interleaved_write_frame(joined.out, packet); w < 0)
      throw joined.WriteFailed(w, "cannot write to the file");
  }
  if (start == AV_NOPTS_VALUE) throw Failure{part.path + ": holds no frame"};
}

// Opens a part for copying; its format must be the first part's.
InputPtr OpenMatching(const JoinInput& part, const JoinInput& first, const AVCodecParameters* reference, int* index) {
  InputPtr input = OpenPart(part, Look::kFirst, index);
  if (reference && !SameFormat(reference, input->streams[*index]->codecpar))
    throw Failure{part.path + ": recorded in another format than " + first.path +
                  " (codec, size or encoder settings differ)"};
  return input;
}

struct ParametersDeleter {
  void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};

}  // namespace

bool JoinParts(const std::vector<JoinInput>& parts, const OutputTarget& output, std::string* error) {
  av_log_set_level(AV_LOG_QUIET);
  try {
    if (parts.empty()) throw Failure{"no part to join"};
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVCodecParameters, ParametersDeleter> reference(avcodec_parameters_alloc());
    if (!packet || !reference) throw Failure{"out of memory"};
    const std::vector<Place> places = PlaceParts(parts, packet.get());
    int index = 0;
    InputPtr first = OpenMatching(parts.front(), parts.front(), nullptr, &index);
    avcodec_parameters_copy(reference.get(), first->streams[index]->codecpar);

    // The joined file: one video stream as the parts have it, one chapter a part.
    AVFormatContext* raw_output = nullptr;
    const bool mp4 = output.container == Container::kMp4;
    if (const int r = avformat_alloc_output_context2(&raw_output, nullptr, mp4 ? "mp4" : "matroska", nullptr); r < 0)
      throw Failure{"cannot set up the container: " + AvError(r)};
    std::unique_ptr<AVFormatContext, OutputDeleter> out(raw_output);
    WriteState write;
    write.target = &output;
    AvioPtr io = OpenWriter(&write);
    if (!io) throw Failure{"out of memory"};
    out->pb = io.get();
    RouteMuxerOpens(out.get(), &output);
    Joined joined{out.get(), avformat_new_stream(out.get(), nullptr), &write};
    if (!joined.stream) throw Failure{"out of memory"};
    avcodec_parameters_copy(joined.stream->codecpar, reference.get());
    joined.stream->codecpar->codec_tag = 0;
    joined.stream->time_base = first->streams[index]->time_base;
    AddChapters(out.get(), parts, places);
    AVDictionary* options = nullptr;
    if (mp4)
      av_dict_set(&options, "movflags",
                  output.seekable ? "+faststart" : "+frag_keyframe+empty_moov+default_base_moof", 0);
    if (mp4 && !output.seekable) av_dict_set(&options, "frag_duration", "1000000", 0);
    const int header = avformat_write_header(out.get(), &options);
    av_dict_free(&options);
    if (header < 0) throw joined.WriteFailed(header, "cannot write the header");

    for (std::size_t i = 0; i < parts.size(); ++i) {
      InputPtr input = i == 0 ? std::move(first) : OpenMatching(parts[i], parts.front(), reference.get(), &index);
      CopyPart(parts[i], places[i], std::move(input), index, packet.get(), joined);
    }
    if (const int t = av_write_trailer(out.get()); t < 0) throw joined.WriteFailed(t, "cannot finish the file");
    avio_flush(out->pb);
    if (out->pb->error < 0) throw joined.WriteFailed(out->pb->error, "cannot write to the file");
    out->pb = nullptr;
    return true;
  } catch (const Failure& f) {
    *error = f.reason;
    return false;
  }
}

}  // namespace host::video
