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

// Where a part lies in the joined file, in the output's time base.
struct Placement {
  std::int64_t start = 0;   // the part's earliest presentation time, its own clock
  std::int64_t offset = 0;  // added to its times after subtracting `start`
  std::int64_t end = 0;     // the end of its last frame, joined clock
};

}  // namespace

bool JoinParts(const std::vector<JoinInput>& parts, const OutputTarget& output, std::string* error) {
  av_log_set_level(AV_LOG_QUIET);
  try {
    if (parts.empty()) throw Failure{"no part to join"};
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!packet) throw Failure{"out of memory"};

    // First pass: check the parts agree and place each after the one before.
    AVCodecParameters* reference = avcodec_parameters_alloc();
    std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)> reference_owner(
        reference, [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
    AVRational time_base{};
    std::vector<Placement> placements;
    std::int64_t end = 0, last_dts = INT64_MIN, chapter_start = 0;
    for (const JoinInput& part : parts) {
      int index = 0;
      InputPtr input = OpenPart(part, Look::kFirst, &index);
      const AVStream* stream = input->streams[index];
      if (placements.empty()) {
        avcodec_parameters_copy(reference, stream->codecpar);
        time_base = stream->time_base;
      } else if (!SameFormat(reference, stream->codecpar)) {
        throw Failure{part.path + ": recorded in another format than " + parts.front().path +
                      " (codec, size or encoder settings differ)"};
      }
      std::int64_t start = INT64_MAX, first_dts = INT64_MAX, part_end = INT64_MIN, part_last_dts = INT64_MIN;
      for (;;) {
        const int r = av_read_frame(input.get(), packet.get());
        if (r == AVERROR_EOF) break;
        if (r < 0) throw Failure{part.path + ": cannot read (" + AvError(r) + ")"};
        if (packet->stream_index == index) {
          av_packet_rescale_ts(packet.get(), stream->time_base, time_base);
          const std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
          const std::int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : pts;
          start = std::min(start, pts);
          first_dts = std::min(first_dts, dts);
          part_end = std::max(part_end, pts + std::max<std::int64_t>(packet->duration, 1));
          part_last_dts = std::max(part_last_dts, dts);
        }
        av_packet_unref(packet.get());
      }
      if (start == INT64_MAX) throw Failure{part.path + ": holds no frame"};
      Placement p;
      p.start = start;
      // Where asked, else right after the part before; and late enough that decoding
      // times keep rising where an encoder decodes ahead of showing (B-frames).
      const bool placed = part.at >= 0 && !part.new_chapter && !placements.empty();
      const std::int64_t wanted = placed ? chapter_start + av_rescale_q(part.at, kFrameDuration, time_base) : end;
      if (wanted < end) throw Failure{part.path + ": placed before the end of the part before it"};
      p.offset = std::max(wanted, last_dts == INT64_MIN ? wanted : last_dts + 1 - (first_dts - start));
      if (!placed) chapter_start = p.offset;
      p.end = part_end - start + p.offset;
      last_dts = part_last_dts - start + p.offset;
      end = p.end;
      placements.push_back(p);
    }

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
    AVStream* stream = avformat_new_stream(out.get(), nullptr);
    if (!stream) throw Failure{"out of memory"};
    avcodec_parameters_copy(stream->codecpar, reference);
    stream->codecpar->codec_tag = 0;
    stream->time_base = time_base;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (!parts[i].new_chapter && out->nb_chapters > 0) {
        out->chapters[out->nb_chapters - 1]->end = placements[i].end;  // a piece of the chapter before
        continue;
      }
      auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
      if (!chapter || av_dynarray_add_nofree(&out->chapters, reinterpret_cast<int*>(&out->nb_chapters), chapter) < 0) {
        av_free(chapter);
        throw Failure{"out of memory"};
      }
      chapter->id = static_cast<std::int64_t>(out->nb_chapters);
      chapter->time_base = time_base;
      chapter->start = placements[i].offset;
      chapter->end = placements[i].end;
      av_dict_set(&chapter->metadata, "title", parts[i].title.c_str(), 0);
    }
    auto write_failed = [&](int code, const char* what) {
      return Failure{std::string(what) + ": " + WriteFailure(write, code)};
    };
    AVDictionary* options = nullptr;
    if (mp4)
      av_dict_set(&options, "movflags",
                  output.seekable ? "+faststart" : "+frag_keyframe+empty_moov+default_base_moof", 0);
    if (mp4 && !output.seekable) av_dict_set(&options, "frag_duration", "1000000", 0);
    const int header = avformat_write_header(out.get(), &options);
    av_dict_free(&options);
    if (header < 0) throw write_failed(header, "cannot write the header");

    // Second pass: copy the packets.
    for (std::size_t i = 0; i < parts.size(); ++i) {
      int index = 0;
      InputPtr input = OpenPart(parts[i], Look::kAgain, &index);
      const AVRational part_base = input->streams[index]->time_base;
      for (;;) {
        const int r = av_read_frame(input.get(), packet.get());
        if (r == AVERROR_EOF) break;
        if (r < 0) throw Failure{parts[i].path + ": cannot read (" + AvError(r) + ")"};
        if (packet->stream_index != index) {
          av_packet_unref(packet.get());
          continue;
        }
        av_packet_rescale_ts(packet.get(), part_base, time_base);
        const std::int64_t shift = placements[i].offset - placements[i].start;
        if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
        packet->stream_index = 0;
        packet->pos = -1;
        av_packet_rescale_ts(packet.get(), time_base, stream->time_base);
        if (const int w = av_interleaved_write_frame(out.get(), packet.get()); w < 0)
          throw write_failed(w, "cannot write to the file");
      }
    }
    if (const int t = av_write_trailer(out.get()); t < 0) throw write_failed(t, "cannot finish the file");
    avio_flush(out->pb);
    if (out->pb->error < 0) throw write_failed(out->pb->error, "cannot write to the file");
    out->pb = nullptr;
    return true;
  } catch (const Failure& f) {
    *error = f.reason;
    return false;
  }
}

}  // namespace host::video
