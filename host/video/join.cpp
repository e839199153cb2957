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

// Thrown by the helpers and by JoinParts itself, so that each owner on the way cleans up;
// JoinParts catches it and returns the reason through `error`.
struct Failure {
  std::string reason;
};

struct InputDeleter {
  // FFmpeg leaves custom I/O alone when it closes an input, so the I/O context is remembered first
  // and freed last, when the demuxer can no longer read through it.
  void operator()(AVFormatContext* f) const {
    AVIOContext* io = f->pb;
    avformat_close_input(&f);
    AvioDeleter()(io);
  }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;

// Leaves `pb` alone: the output's I/O context has its own owner in JoinParts.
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

// The joined stream carries one set of codec parameters, so the extradata (for H.264, the
// decoder's parameter sets) must match byte for byte. Two parts of equal size but encoded with
// other settings can differ here alone. The size test keeps memcmp away from null pointers when
// there is no extradata.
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

// A joined file being written, a part at a time: its header once the first part gives
// the stream's format, each part's packets at its place, the trailer at the end.
class AvJoiner final : public Joiner {
 public:
  explicit AvJoiner(const OutputTarget& output) : output_(output) { write_.target = &output_; }
  ~AvJoiner() override {
    if (out_) out_->pb = nullptr;  // ours, freed with io_
  }

  // Gives every part's chapter before the header is written (an output that cannot be
  // rewound takes them there only); the parts are then added in that order.
  void Plan(const std::vector<JoinInput>& parts) {
    planned_ = PlaceParts(parts, Packet());
    Prepare();
    AddChapters(out_.get(), parts, planned_);
  }

  bool Add(const JoinInput& part, std::string* error) override {
    return Guard(error, [&] {
      int index = 0;
      InputPtr input = OpenPart(part, Look::kFirst, &index);
      const AVCodecParameters* format = input->streams[index]->codecpar;
      if (!stream_) {
        first_path_ = part.path;
        WriteHeader(format, input->streams[index]->time_base);
      } else if (!SameFormat(stream_->codecpar, format)) {
        throw Failure{part.path + ": recorded in another format than " + first_path_ +
                      " (codec, size or encoder settings differ)"};
      }
      const Place place = added_ < planned_.size()
                              ? planned_[added_]
                              : Place{part.at >= 0 ? part.at : end_, part.frames > 0 ? part.frames : MeasureFrames(part, Packet())};
      if (place.at < end_) throw Failure{part.path + ": placed before the end of the part before it"};
      if (added_ >= planned_.size()) AddChapter(part, place);
      CopyPart(part, place, std::move(input), index);
      end_ = place.at + place.length;
      ++added_;
    });
  }

  bool Finish(std::string* error) override {
    return Guard(error, [&] {
      if (!stream_) throw Failure{"no part to join"};
      if (const int t = av_write_trailer(out_.get()); t < 0) throw WriteFailed(t, "cannot finish the file");
      avio_flush(out_->pb);
      if (out_->pb->error < 0) throw WriteFailed(out_->pb->error, "cannot write to the file");
    });
  }

 private:
  template <typename Step>
  bool Guard(std::string* error, Step&& step) {
    try {
      if (failed_) throw Failure{"an earlier part failed"};
      step();
      return true;
    } catch (const Failure& f) {
      failed_ = true;
      *error = f.reason;
      return false;
    }
  }

  AVPacket* Packet() {
    if (!packet_) packet_.reset(av_packet_alloc());
    if (!packet_) throw Failure{"out of memory"};
    return packet_.get();
  }

  // The container, on the output's descriptor.
  void Prepare() {
    if (out_) return;
    AVFormatContext* raw = nullptr;
    const bool mp4 = output_.container == Container::kMp4;
    if (const int r = avformat_alloc_output_context2(&raw, nullptr, mp4 ? "mp4" : "matroska", nullptr); r < 0)
      throw Failure{"cannot set up the container: " + AvError(r)};
    out_.reset(raw);
    io_ = OpenWriter(&write_);
    if (!io_) throw Failure{"out of memory"};
    out_->pb = io_.get();
    RouteMuxerOpens(out_.get(), &output_);
  }

  // One video stream as the parts have it.
  void WriteHeader(const AVCodecParameters* format, AVRational time_base) {
    Prepare();
    stream_ = avformat_new_stream(out_.get(), nullptr);
    if (!stream_) throw Failure{"out of memory"};
    avcodec_parameters_copy(stream_->codecpar, format);
    stream_->codecpar->codec_tag = 0;
    stream_->time_base = time_base;
    AVDictionary* options = nullptr;
    const bool mp4 = output_.container == Container::kMp4;
    if (mp4)
      av_dict_set(&options, "movflags",
                  output_.seekable ? "+faststart" : "+frag_keyframe+empty_moov+default_base_moof", 0);
    if (mp4 && !output_.seekable) av_dict_set(&options, "frag_duration", "1000000", 0);
    const int header = avformat_write_header(out_.get(), &options);
    av_dict_free(&options);
    if (header < 0) throw WriteFailed(header, "cannot write the header");
  }

  // A part's chapter (or its piece of the chapter before), once the header is written:
  // both containers write their chapters with the trailer.
  void AddChapter(const JoinInput& part, const Place& place) {
    AddChapters(out_.get(), {part}, {place});
  }

  // Copies a part's packets to its place. Each frame's time is its place in frames, put
  // in the output's time base once, so that no rounding of the part's own container
  // carries over: a frame shows at its time in the show, to the output container's tick.
  void CopyPart(const JoinInput& part, const Place& place, InputPtr input, int index) {
    AVPacket* packet = Packet();
    const AVRational in = input->streams[index]->time_base, out = stream_->time_base;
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
        if (last_dts_ != AV_NOPTS_VALUE) dts = std::max(dts, last_dts_ + 1);
        if (dts > packet->pts) throw Failure{part.path + ": its frames cannot follow the part before it"};
        packet->dts = last_dts_ = dts;
      }
      packet->duration = av_rescale_q(packet->duration, in, out);
      packet->stream_index = 0;
      packet->pos = -1;
      if (const int w = av_interleaved_write_frame(out_.get(), packet); w < 0)
        throw WriteFailed(w, "cannot write to the file");
    }
    if (start == AV_NOPTS_VALUE) throw Failure{part.path + ": holds no frame"};
  }

  Failure WriteFailed(int code, const char* what) const {
    return Failure{std::string(what) + ": " + WriteFailure(write_, code)};
  }

  OutputTarget output_;
  WriteState write_;
  AvioPtr io_;
  std::unique_ptr<AVFormatContext, OutputDeleter> out_;
  AVStream* stream_ = nullptr;
  std::unique_ptr<AVPacket, PacketDeleter> packet_;
  std::vector<Place> planned_;
  std::size_t added_ = 0;
  std::int64_t end_ = 0;  // the end of the last part added, in frames
  std::int64_t last_dts_ = AV_NOPTS_VALUE;
  std::string first_path_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<Joiner> OpenJoiner(const OutputTarget& output, std::string*) {
  av_log_set_level(AV_LOG_QUIET);
  return std::make_unique<AvJoiner>(output);
}

bool JoinParts(const std::vector<JoinInput>& parts, const OutputTarget& output, std::string* error) {
  av_log_set_level(AV_LOG_QUIET);
  if (parts.empty()) {
    *error = "no part to join";
    return false;
  }
  AvJoiner joiner(output);
  try {
    joiner.Plan(parts);
  } catch (const Failure& f) {
    *error = f.reason;
    return false;
  }
  for (const JoinInput& part : parts)
    if (!joiner.Add(part, error)) return false;
  return joiner.Finish(error);
}

}  // namespace host::video
