#include "host/video_sink.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <filesystem>

#include "host/png_sink.h"
#include "host/sink_error.h"

namespace host {

namespace {

// One frame lasts 420 000 dots of the 25.175 MHz dot clock.
constexpr AVRational kFrameDuration = {84, 5035};

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct FormatDeleter {
  void operator()(AVFormatContext* f) const {
    if (f && f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  }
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
struct SwsDeleter {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

}  // namespace

struct VideoSink::Encoder {
  std::string path;
  int scale = 3;
  int width = 0, height = 0;
  bool lossless = false;
  std::unique_ptr<AVFormatContext, FormatDeleter> format;
  std::unique_ptr<AVCodecContext, CodecDeleter> codec;
  AVStream* stream = nullptr;
  std::unique_ptr<AVFrame, FrameDeleter> frame;
  std::unique_ptr<AVPacket, PacketDeleter> packet;
  std::unique_ptr<SwsContext, SwsDeleter> to_yuv;
  std::vector<std::uint8_t> rgb;  // the scaled picture, 3 bytes a pixel
  std::int64_t first_retrace = -1;
  std::int64_t frames = 0;
  bool finished = false;

  void Fail(const std::string& what) { throw SinkError("recording " + path + ": " + what); }

  void Check(int code, const char* what) {
    if (code < 0) Fail(std::string(what) + ": " + AvError(code));
  }

  void Open() {
    if (EndsWith(path, ".mkv")) {
      lossless = true;
    } else if (!EndsWith(path, ".mp4")) {
      Fail("the file name must end in .mp4 (H.264) or .mkv (lossless FFV1)");
    }
    width = 320 * scale;
    height = 240 * scale;
    AVFormatContext* raw_format = nullptr;
    Check(avformat_alloc_output_context2(&raw_format, nullptr, lossless ? "matroska" : "mp4", path.c_str()),
          "cannot set up the container");
    format.reset(raw_format);

    const AVCodec* encoder = lossless ? avcodec_find_encoder(AV_CODEC_ID_FFV1) : avcodec_find_encoder_by_name("libx264");
    if (!encoder) Fail(lossless ? "no FFV1 encoder in this FFmpeg" : "no H.264 encoder (libx264) in this FFmpeg");
    codec.reset(avcodec_alloc_context3(encoder));
    codec->width = width;
    codec->height = height;
    codec->time_base = kFrameDuration;
    codec->framerate = av_inv_q(kFrameDuration);
    codec->pix_fmt = lossless ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
    codec->gop_size = lossless ? 1 : 600;
    codec->thread_count = 0;  // as many as the machine has
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (lossless) {
      av_opt_set_int(codec->priv_data, "level", 3, 0);
      av_opt_set_int(codec->priv_data, "slicecrc", 1, 0);
    } else {
      av_opt_set(codec->priv_data, "preset", "veryfast", 0);
      av_opt_set(codec->priv_data, "tune", "animation", 0);
      av_opt_set(codec->priv_data, "crf", "16", 0);
      codec->profile = FF_PROFILE_H264_HIGH;
    }
    Check(avcodec_open2(codec.get(), encoder, nullptr), "cannot open the encoder");

    stream = avformat_new_stream(format.get(), nullptr);
    if (!stream) Fail("cannot add the video stream");
    stream->time_base = kFrameDuration;
    stream->avg_frame_rate = av_inv_q(kFrameDuration);
    stream->r_frame_rate = av_inv_q(kFrameDuration);
    Check(avcodec_parameters_from_context(stream->codecpar, codec.get()), "cannot describe the stream");

    if (!(format->oformat->flags & AVFMT_NOFILE))
      Check(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), "cannot write the file");
    AVDictionary* options = nullptr;
    if (!lossless) av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(format.get(), &options);
    av_dict_free(&options);
    Check(header, "cannot write the header");

    frame.reset(av_frame_alloc());
    frame->format = codec->pix_fmt;
    frame->width = width;
    frame->height = height;
    Check(av_frame_get_buffer(frame.get(), 0), "out of memory");
    packet.reset(av_packet_alloc());
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    if (!lossless) {
      to_yuv.reset(sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                                  SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
      if (!to_yuv) Fail("cannot set up the colour conversion");
    }
  }

  void Drain() {
    for (;;) {
      const int r = avcodec_receive_packet(codec.get(), packet.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      Check(r, "the encoder failed");
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int w = av_interleaved_write_frame(format.get(), packet.get());
      if (w < 0) Fail("cannot write to the file (" + AvError(w) + ")");
      if (format->pb && format->pb->error < 0) Fail("cannot write to the file (" + AvError(format->pb->error) + ")");
    }
  }

  void Encode(const pc::Frame& f) {
    if (first_retrace < 0) first_retrace = f.retrace;
    Check(av_frame_make_writable(frame.get()), "out of memory");
    std::uint8_t colours[256][3];
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) colours[i][c] = ExpandDac(f.dac[3 * i + c]);
    if (lossless) {
      for (int y = 0; y < height; ++y) {
        std::uint8_t* row = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
        const std::uint8_t* src = f.pixels.data() + (y / scale) * 320;
        for (int x = 0; x < width; ++x) {
          const std::uint8_t* c = colours[src[x / scale]];
          row[4 * x] = c[2];
          row[4 * x + 1] = c[1];
          row[4 * x + 2] = c[0];
          row[4 * x + 3] = 0;
        }
      }
    } else {
      for (int y = 0; y < height; ++y) {
        std::uint8_t* row = rgb.data() + static_cast<std::size_t>(y) * width * 3;
        const std::uint8_t* src = f.pixels.data() + (y / scale) * 320;
        for (int x = 0; x < width; ++x) {
          const std::uint8_t* c = colours[src[x / scale]];
          row[3 * x] = c[0];
          row[3 * x + 1] = c[1];
          row[3 * x + 2] = c[2];
        }
      }
      const std::uint8_t* planes[1] = {rgb.data()};
      const int strides[1] = {width * 3};
      sws_scale(to_yuv.get(), planes, strides, 0, height, frame->data, frame->linesize);
    }
    frame->pts = f.retrace - first_retrace;
    Check(avcodec_send_frame(codec.get(), frame.get()), "the encoder failed");
    ++frames;
    Drain();
  }

  void Close() {
    if (finished) return;
    finished = true;
    Check(avcodec_send_frame(codec.get(), nullptr), "the encoder failed");
    Drain();
    const int t = av_write_trailer(format.get());
    if (t < 0) Fail("cannot finish the file (" + AvError(t) + ")");
    if (format->pb) {
      avio_flush(format->pb);
      if (format->pb->error < 0) Fail("cannot write to the file (" + AvError(format->pb->error) + ")");
      const int c = avio_closep(&format->pb);
      if (c < 0) Fail("cannot close the file (" + AvError(c) + ")");
    }
  }
};

VideoSink::VideoSink(const std::string& path, int scale) : encoder_(std::make_unique<Encoder>()) {
  av_log_set_level(AV_LOG_ERROR);
  encoder_->path = path;
  encoder_->scale = scale;
  try {
    encoder_->Open();
  } catch (const SinkError&) {
    const bool created = encoder_->format && encoder_->format->pb;
    encoder_.reset();
    if (created) std::filesystem::remove(path);
    throw;
  }
}

VideoSink::~VideoSink() {
  if (encoder_ && !encoder_->finished) {
    // Not finished: the file lacks its index and would not play. Remove it rather than
    // leave something that looks like a recording.
    const std::string path = encoder_->path;
    encoder_.reset();
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
}

void VideoSink::OnFrame(const pc::Frame& frame) {
  if (encoder_->finished) return;
  encoder_->Encode(frame);
}

void VideoSink::Finish() {
  try {
    encoder_->Close();
  } catch (const SinkError&) {
    const std::string path = encoder_->path;
    encoder_->finished = true;
    encoder_.reset();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    throw;
  }
}

std::int64_t VideoSink::frames_written() const { return encoder_ ? encoder_->frames : 0; }

}  // namespace host
