// The container and the encoder of a recording: H.264 (x264) or FFV1, in MP4 or Matroska,
// at the display's exact rate of 25 175 000 / 420 000 frames a second.
#include "host/video/encoder.h"

#include <sys/prctl.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/video/colour.h"
#include "host/video/fd_io.h"
#include "host/video/scaling.h"

namespace host::video {

namespace {

constexpr int kWidth = 320, kHeight = 240;

struct FormatDeleter {
  void operator()(AVFormatContext* f) const { avformat_free_context(f); }
};
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// A failed step: the reason in words, carried to the entry point.
struct Failure {
  std::string reason;
};

class AvEncoder final : public Encoder {
 public:
  explicit AvEncoder(const EncoderSettings& settings) : settings_(settings) { write_.target = &settings_.output; }

  void Open() {
    const bool mp4 = settings_.output.container == Container::kMp4;
    const bool lossless = settings_.quality == Quality::kLossless;
    scale_ = settings_.scale;
    width_ = kWidth * scale_;
    height_ = kHeight * scale_;

    AVFormatContext* raw_format = nullptr;
    Check(avformat_alloc_output_context2(&raw_format, nullptr, mp4 ? "mp4" : "matroska", nullptr),
          "cannot set up the container");
    format_.reset(raw_format);
    RouteMuxerOpens(format_.get(), &settings_.output);
    io_ = OpenWriter(&write_);
    if (!io_) throw Failure{"out of memory"};
    format_->pb = io_.get();

    const AVCodec* codec = lossless ? avcodec_find_encoder(AV_CODEC_ID_FFV1) : avcodec_find_encoder_by_name("libx264");
    if (!codec) throw Failure{lossless ? "no FFV1 encoder in this FFmpeg" : "no H.264 encoder (libx264) in this FFmpeg"};
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_) throw Failure{"out of memory"};
    codec_->width = width_;
    codec_->height = height_;
    codec_->time_base = kFrameDuration;
    codec_->framerate = av_inv_q(kFrameDuration);
    codec_->pix_fmt = lossless ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
    codec_->thread_count = std::max(1, settings_.threads);
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (lossless) {
      codec_->gop_size = 1;
      codec_->slices = 12;  // lets FFV1 encode one frame on several threads
      av_opt_set_int(codec_->priv_data, "level", 3, 0);
      av_opt_set_int(codec_->priv_data, "slicecrc", 1, 0);
    } else {
      codec_->gop_size = 600;  // a key frame every ten seconds or so, for seeking
      codec_->colorspace = AVCOL_SPC_BT709;
      codec_->color_primaries = AVCOL_PRI_BT709;
      codec_->color_trc = AVCOL_TRC_BT709;
      codec_->color_range = AVCOL_RANGE_MPEG;
      if (settings_.quality == Quality::kFast) {
        av_opt_set(codec_->priv_data, "preset", "ultrafast", 0);
        av_opt_set(codec_->priv_data, "crf", "16", 0);
      } else {
        // Large flat areas and hard edges: the animation tuning (stronger deblocking off
        // edges, weaker adaptive quantisation) halves the size at the same quality; the
        // CRF was chosen by measuring the show's frames against the lossless recording.
        av_opt_set(codec_->priv_data, "preset", kSharePreset, 0);
        av_opt_set(codec_->priv_data, "tune", "animation", 0);
        av_opt_set(codec_->priv_data, "crf", kShareCrf, 0);
        av_opt_set(codec_->priv_data, "profile", "high", 0);
      }
      std::string params = settings_.quality == Quality::kShare ? kShareParams : "";
      // Threads each encode a frame of their own (slices would cut every frame into
      // pieces that predict worse: a larger file, and part of each frame on one thread);
      // the look-ahead stays short, so that each thread adds only its few pictures, and
      // runs on threads of its own, each a slice of the half-size pictures it analyses:
      // on one thread it holds back the frame threads of a large picture. A slice of
      // fewer than 320 of the picture's lines costs more in waiting than it gains (at
      // scale 4 three threads record facets in 6.3 s, twelve in 35 s).
      if (codec_->thread_count > 1) {
        const int lookahead_threads = std::clamp(height_ / kLinesPerLookaheadThread, 1, codec_->thread_count);
        params += std::string(params.empty() ? "" : ":") + kFrameThreadParams +
                  ":lookahead-threads=" + std::to_string(lookahead_threads);
      }
      DeclineHugePages();
      if (!params.empty()) av_opt_set(codec_->priv_data, "x264-params", params.c_str(), 0);
    }
    Check(avcodec_open2(codec_.get(), codec, nullptr), "cannot open the encoder");

    stream_ = avformat_new_stream(format_.get(), nullptr);
    if (!stream_) throw Failure{"cannot add the video stream"};
    stream_->time_base = kFrameDuration;
    stream_->avg_frame_rate = av_inv_q(kFrameDuration);
    stream_->r_frame_rate = av_inv_q(kFrameDuration);
    Check(avcodec_parameters_from_context(stream_->codecpar, codec_.get()), "cannot describe the stream");

    AVDictionary* options = nullptr;
    if (mp4) {
      // A file gets its index at the front, so that a browser plays it while loading; a
      // FIFO or device cannot be rewound, so it gets a fragmented MP4 instead.
      av_dict_set(&options, "movflags",
                  settings_.output.seekable ? "+faststart" : "+frag_keyframe+empty_moov+default_base_moof", 0);
      // A reader of the FIFO gets a fragment at least every second, not every key frame.
      if (!settings_.output.seekable) av_dict_set(&options, "frag_duration", "1000000", 0);
    }
    const int header = avformat_write_header(format_.get(), &options);
    av_dict_free(&options);
    CheckWrite(header, "cannot write the header");

    frame_.reset(av_frame_alloc());
    if (!frame_) throw Failure{"out of memory"};
    frame_->format = codec_->pix_fmt;
    frame_->width = width_;
    frame_->height = height_;
    Check(av_frame_get_buffer(frame_.get(), 0), "out of memory");
    packet_.reset(av_packet_alloc());
    if (!packet_) throw Failure{"out of memory"};
  }

  bool Encode(std::int64_t retrace, const std::uint8_t* pixels, const pc::RgbPalette& rgb,
              std::string* error) override {
    return Guard(error, [&] { EncodeFrame(retrace, pixels, rgb); });
  }

  bool Finish(std::string* error) override {
    return Guard(error, [&] {
      if (finished_) return;
      finished_ = true;
      if (frames_ == 0) {
        static const std::uint8_t black_pixels[pc::kScreenPixels] = {};
        EncodeFrame(0, black_pixels, pc::RgbPalette{});
      }
      Check(avcodec_send_frame(codec_.get(), nullptr), "the encoder failed");
      Drain();
      CheckWrite(av_write_trailer(format_.get()), "cannot finish the file");
      avio_flush(format_->pb);
      CheckWrite(format_->pb->error, "cannot write to the file");
    });
  }

 private:
  template <typename F>
  bool Guard(std::string* error, F&& step) {
    try {
      step();
      return true;
    } catch (const Failure& f) {
      *error = f.reason;
      return false;
    }
  }

  void Check(int code, const char* what) {
    if (code < 0) throw Failure{std::string(what) + ": " + AvError(code)};
  }
  void CheckWrite(int code, const char* what) {
    if (code >= 0 && (!format_->pb || format_->pb->error >= 0)) return;
    throw Failure{std::string(what) + ": " + WriteFailure(write_, code < 0 ? code : format_->pb->error)};
  }

  void EncodeFrame(std::int64_t retrace, const std::uint8_t* pixels, const pc::RgbPalette& rgb) {
    if (first_retrace_ < 0) first_retrace_ = retrace;
    Check(av_frame_make_writable(frame_.get()), "out of memory");
    // The frame keeps the previous picture: only emulated lines that changed (or all of
    // them, when the palette did) are converted again.
    const bool palette_changed = !has_previous_ || rgb != previous_rgb_;
    bool changed[kHeight];
    for (int sy = 0; sy < kHeight; ++sy)
      changed[sy] = palette_changed || std::memcmp(pixels + sy * kWidth, previous_pixels_.data() + sy * kWidth, kWidth) != 0;
    std::memcpy(previous_pixels_.data(), pixels, previous_pixels_.size());
    previous_rgb_ = rgb;
    has_previous_ = true;
    if (codec_->pix_fmt == AV_PIX_FMT_BGR0) {
      ScaleToBgr0(pixels, rgb, changed, scale_, {frame_->data[0], frame_->linesize[0]});
    } else {
      if (palette_changed) yuv_ = ToYuv(rgb);
      ScaleToYuv420(pixels, yuv_, changed, scale_, {frame_->data[0], frame_->linesize[0]},
                    {frame_->data[1], frame_->linesize[1]}, {frame_->data[2], frame_->linesize[2]});
    }
    frame_->pts = retrace - first_retrace_;
    Check(avcodec_send_frame(codec_.get(), frame_.get()), "the encoder failed");
    ++frames_;
    Drain();
  }

  void Drain() {
    for (;;) {
      const int r = avcodec_receive_packet(codec_.get(), packet_.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      Check(r, "the encoder failed");
      av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      CheckWrite(av_interleaved_write_frame(format_.get(), packet_.get()), "cannot write to the file");
    }
  }

  static constexpr const char* kSharePreset = "veryfast";
  static constexpr const char* kShareCrf = "19";
  // Measured on every part against its lossless recording at scale 4: three B-frames
  // instead of the tuning's five, and the quickest sub-pixel search, give the same worst
  // and mean PSNR and a fifth smaller files in 30 % less time. The pictures are large
  // blocks of one colour, which a finer search does not predict better.
  // The uneven multi-hexagon motion search finds the shapes' moves better than the
  // preset's hexagon: on facets at scale 4 a 5 % smaller file, 0.4 dB better at its worst
  // frame, for a tenth more CPU time on one thread (the same on twelve).
  static constexpr const char* kShareParams = "bframes=3:subme=1:me=umh";
  // Frame threads, with the rate control's look-ahead at seven frames (the shortest that
  // keeps the mean PSNR of ten at scale 9; six lose 1 dB) and the threaded look-ahead two
  // frames ahead of the encoders (one starves them at scale 9).
  static constexpr const char* kFrameThreadParams = "sliced-threads=0:rc-lookahead=7:sync-lookahead=2";
  static constexpr int kLinesPerLookaheadThread = 320;

  // x264 asks for transparent huge pages for each of its large buffers, and its pictures
  // are no whole number of them: each rounds up to the next 2 MB. Declined, a recording
  // at scale 9 takes 4 % less memory (measured as PSS) at the same speed. A process that
  // records does nothing else that would miss them.
  static void DeclineHugePages() {
#ifdef PR_SET_THP_DISABLE
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
  }

  EncoderSettings settings_;
  WriteState write_;
  int scale_ = 4, width_ = 0, height_ = 0;
  std::unique_ptr<AVFormatContext, FormatDeleter> format_;
  AvioPtr io_;
  std::unique_ptr<AVCodecContext, CodecDeleter> codec_;
  AVStream* stream_ = nullptr;
  std::unique_ptr<AVFrame, FrameDeleter> frame_;
  std::unique_ptr<AVPacket, PacketDeleter> packet_;
  std::vector<std::uint8_t> previous_pixels_ = std::vector<std::uint8_t>(pc::kScreenPixels);
  pc::RgbPalette previous_rgb_{};
  YuvPalette yuv_{};
  bool has_previous_ = false;
  std::int64_t first_retrace_ = -1;
  std::int64_t frames_ = 0;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<Encoder> OpenEncoder(const EncoderSettings& settings, std::string* error) {
  av_log_set_level(AV_LOG_QUIET);  // every failure is reported once, by the host, with its file
  auto encoder = std::make_unique<AvEncoder>(settings);
  try {
    encoder->Open();
  } catch (const Failure& f) {
    *error = f.reason;
    return nullptr;
  }
  return encoder;
}

}  // namespace host::video
