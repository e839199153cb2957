/*
 * Records displayed frames into an .mp4 or .mkv file through FFmpeg, on a thread of its own.
 * OnFrame copies a frame into a bounded queue; EncodeQueuedFrames takes the frames out in order,
 * and Encoder converts, compresses and writes them. While the worker runs, mutex_ guards the
 * queue, the spare buffers and the failure, and changed_ wakes both sides. An encoding failure is
 * stored and reaches the caller through the next OnFrame or through Finish. Finish has to succeed
 * for the file to stay: the destructor removes an unfinished one.
 */
#include "host/video_sink.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <cstdio>
#include <cstring>
#include <filesystem>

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

// avformat_free_context does not close the output, so it is closed first. After a successful Close
// the pointer is already null and only the context is freed.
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
// BT.709 with the limited ("TV") range, as the stream is tagged: what browsers expect of
// H.264 at this size.
struct Yuv {
  std::uint8_t y;
  int u, v;  // kept unrounded-friendly as integers for the 2 x 2 chroma average
};
// The sums are positive before the cast, so adding 0.5 rounds to nearest. White gives 235, 128,
// 128 and black 16, 128, 128; pure blue (0, 0, 255) has y = 18.4 and gives 32, 240, 118.
Yuv ToYuv(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double u = (b - y) / 1.8556;
  const double v = (r - y) / 1.5748;
  return {static_cast<std::uint8_t>(16.0 + 219.0 * y / 255.0 + 0.5), static_cast<int>(128.0 + 224.0 * u / 255.0 + 0.5),
          static_cast<int>(128.0 + 224.0 * v / 255.0 + 0.5)};
}

}  // namespace

// Holds no lock of its own. The constructor opens it before the worker starts, the worker alone
// calls Encode, and Finish and the destructor touch it only after joining the worker.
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
  std::vector<int> source_x;  // the emulated pixel column of each recorded column
  std::vector<int> source_y;  // and row
  // The picture and palette that the frame buffer now shows. Until has_previous is set these zeros
  // stand for no picture, and the first frame converts all lines.
  std::vector<std::uint8_t> previous_pixels = std::vector<std::uint8_t>(pc::kScreenPixels);
  std::uint8_t previous_dac[pc::kPaletteBytes] = {};
  bool has_previous = false;
  std::int64_t first_retrace = -1;
  std::int64_t frames = 0;
  bool finished = false;

  void Fail(const std::string& what) { throw SinkError("recording " + path + ": " + what); }

  void Check(int code, const char* what) {
    if (code < 0) Fail(std::string(what) + ": " + AvError(code));
  }

  void Open() {
    // The ending chooses container and codec together, and the comparison is case-sensitive. A
    // refused name fails here, before anything at that path is opened.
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
    // One tick is one retrace, so timestamps are plain retrace counts; the inverse, 5035/84, is
    // about 59.94 frames a second.
    codec->time_base = kFrameDuration;
    codec->framerate = av_inv_q(kFrameDuration);
    codec->pix_fmt = lossless ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
    // In FFV1 each frame stands alone. In H.264 up to 600 frames, about 10 seconds, may lie
    // between key frames, and a seek has to decode from the key frame before its target.
    codec->gop_size = lossless ? 1 : 600;
    if (lossless) codec->slices = 12;  // lets FFV1 encode one frame on several threads
    codec->thread_count = 0;  // as many as the machine has
    // Such containers keep the codec's headers in their own header. The flag must be set before
    // avcodec_open2, which then produces the headers as extradata for
    // avcodec_parameters_from_context to copy.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (lossless) {
      av_opt_set_int(codec->priv_data, "level", 3, 0);
      av_opt_set_int(codec->priv_data, "slicecrc", 1, 0);
    } else {
      // Flat colours compress well even with the fastest settings, which keep recording
      // many times faster than the show plays.
      av_opt_set(codec->priv_data, "preset", "ultrafast", 0);
      av_opt_set(codec->priv_data, "crf", "16", 0);
      codec->colorspace = AVCOL_SPC_BT709;
      codec->color_primaries = AVCOL_PRI_BT709;
      codec->color_trc = AVCOL_TRC_BT709;
      codec->color_range = AVCOL_RANGE_MPEG;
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
    // The result is held back until the options are freed, because Check throws and would leak
    // them.
    const int header = avformat_write_header(format.get(), &options);
    av_dict_free(&options);
    Check(header, "cannot write the header");

    frame.reset(av_frame_alloc());
    frame->format = codec->pix_fmt;
    frame->width = width;
    frame->height = height;
    Check(av_frame_get_buffer(frame.get(), 0), "out of memory");
    packet.reset(av_packet_alloc());
    for (int x = 0; x < width; ++x) source_x.push_back(x / scale);
    for (int y = 0; y < height; ++y) source_y.push_back(y / scale);
  }

  // Writes out the packets that are ready. EAGAIN (the encoder wants another frame) and EOF (it
  // has been flushed) are the normal ends, not failures.
  void Drain() {
    for (;;) {
      const int r = avcodec_receive_packet(codec.get(), packet.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      Check(r, "the encoder failed");
      // avformat_write_header may replace the time base asked for in Open, so the packet's times
      // are converted to the one the stream really has.
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int w = av_interleaved_write_frame(format.get(), packet.get());
      if (w < 0) Fail("cannot write to the file (" + AvError(w) + ")");
      // Output is buffered, so a write that failed underneath may show only in the context's error
      // field.
      if (format->pb && format->pb->error < 0) Fail("cannot write to the file (" + AvError(format->pb->error) + ")");
    }
  }

  void Encode(std::int64_t retrace, const std::uint8_t* pixels, const std::uint8_t* dac, const pc::RgbPalette& rgb) {
    if (first_retrace < 0) first_retrace = retrace;
    // The encoder may still hold a reference to this buffer from an earlier frame. In that case
    // the call gives the frame its own copy, old picture included, so the lines skipped below
    // remain valid.
    Check(av_frame_make_writable(frame.get()), "out of memory");
    std::uint8_t colours[256][3];
    for (int i = 0; i < 256; ++i)
      colours[i][0] = rgb[i].r, colours[i][1] = rgb[i].g, colours[i][2] = rgb[i].b;
    // The frame buffer keeps the previous picture: only emulated lines that changed (or
    // all of them, when the palette did) are converted again.
    const bool palette_changed = !has_previous || std::memcmp(dac, previous_dac, sizeof previous_dac) != 0;
    bool line_changed[240];
    for (int sy = 0; sy < 240; ++sy)
      line_changed[sy] = palette_changed || std::memcmp(pixels + sy * 320, previous_pixels.data() + sy * 320, 320) != 0;
    // Only after both comparisons: copied any earlier, the new frame would be compared with itself
    // and no line would be converted.
    std::memcpy(previous_dac, dac, sizeof previous_dac);
    std::memcpy(previous_pixels.data(), pixels, previous_pixels.size());
    has_previous = true;
    if (lossless) {
      for (int y = 0; y < height; ++y) {
        if (!line_changed[source_y[y]]) continue;
        std::uint8_t* row = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
        const std::uint8_t* src = pixels + source_y[y] * 320;
        for (int x = 0; x < width; ++x) {
          const std::uint8_t* c = colours[src[source_x[x]]];
          row[4 * x] = c[2];
          row[4 * x + 1] = c[1];
          row[4 * x + 2] = c[0];
          row[4 * x + 3] = 0;
        }
      }
    } else {
      Yuv yuv[256];
      for (int i = 0; i < 256; ++i) yuv[i] = ToYuv(colours[i][0], colours[i][1], colours[i][2]);
      // Luma: each emulated line once, repeated `scale` times.
      for (int sy = 0; sy < 240; ++sy) {
        if (!line_changed[sy]) continue;
        const std::uint8_t* src = pixels + sy * 320;
        std::uint8_t* first = frame->data[0] + static_cast<std::ptrdiff_t>(sy * scale) * frame->linesize[0];
        std::uint8_t* out = first;
        for (int sx = 0; sx < 320; ++sx) {
          const std::uint8_t luma = yuv[src[sx]].y;
          for (int k = 0; k < scale; ++k) *out++ = luma;
        }
        for (int k = 1; k < scale; ++k)
          std::memcpy(first + static_cast<std::ptrdiff_t>(k) * frame->linesize[0], first, static_cast<std::size_t>(width));
      }
      // Chroma at half resolution: the average of each 2 x 2 block.
      for (int cy = 0; cy < height / 2; ++cy) {
        if (!line_changed[source_y[2 * cy]] && !line_changed[source_y[2 * cy + 1]]) continue;
        std::uint8_t* u_row = frame->data[1] + static_cast<std::ptrdiff_t>(cy) * frame->linesize[1];
        std::uint8_t* v_row = frame->data[2] + static_cast<std::ptrdiff_t>(cy) * frame->linesize[2];
        const std::uint8_t* top = pixels + source_y[2 * cy] * 320;
        const std::uint8_t* bottom = pixels + source_y[2 * cy + 1] * 320;
        for (int cx = 0; cx < width / 2; ++cx) {
          const int a = source_x[2 * cx], b = source_x[2 * cx + 1];
          const Yuv& p = yuv[top[a]];
          const Yuv& q = yuv[top[b]];
          const Yuv& r = yuv[bottom[a]];
          const Yuv& t = yuv[bottom[b]];
          // Adding 2 rounds to nearest: 128, 128, 128 and 130 give 516 / 4 = 129, not 128.
          u_row[cx] = static_cast<std::uint8_t>((p.u + q.u + r.u + t.u + 2) / 4);
          v_row[cx] = static_cast<std::uint8_t>((p.v + q.v + r.v + t.v + 2) / 4);
        }
      }
    }
    // Times count from the first frame, and gaps stay: retraces 100, 101 and 105 become 0, 1 and
    // 5.
    frame->pts = retrace - first_retrace;
    Check(avcodec_send_frame(codec.get(), frame.get()), "the encoder failed");
    ++frames;
    Drain();
  }

  // The null frame flushes the encoder, and its last packets must be written before the trailer,
  // which completes the index. Flushing and closing are checked here because a full disk may show
  // only then, and the deleter ignores the result of closing.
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

// A copy of all that Encode needs, as the frame is encoded after OnFrame has returned. Buffers are
// reused through spare_: with one thread calling OnFrame at most nine exist, eight queued and one
// being encoded.
struct VideoSink::QueuedFrame {
  std::int64_t retrace = 0;
  std::uint8_t pixels[pc::kScreenPixels];
  std::uint8_t dac[pc::kPaletteBytes];
  pc::RgbPalette rgb;
};

namespace {
// Frames waiting for the encoder; the emulation waits when this many are queued.
constexpr std::size_t kQueueLength = 8;
}  // namespace

VideoSink::VideoSink(const std::string& path, int scale) : encoder_(std::make_unique<Encoder>()) {
  // This sets FFmpeg's log level for the whole process, not for this recording alone.
  av_log_set_level(AV_LOG_ERROR);
  encoder_->path = path;
  encoder_->scale = scale;
  try {
    encoder_->Open();
  } catch (const SinkError&) {
    // Read before the reset destroys the evidence. If the output was never opened, a file already
    // at that path is left alone.
    const bool created = encoder_->format && encoder_->format->pb;
    encoder_.reset();
    if (created) std::filesystem::remove(path);
    throw;
  }
  worker_ = std::thread([this] { EncodeQueuedFrames(); });
}

// The worker uses encoder_ until it is joined, so it stops first, encoding what is still queued.
// After a failed Finish encoder_ is null and nothing is left to remove.
VideoSink::~VideoSink() {
  StopWorker();
  if (encoder_ && !encoder_->finished) {
    // Not finished: the file lacks its index and would not play. Remove it rather than
    // leave something that looks like a recording.
    const std::string path = encoder_->path;
    encoder_.reset();
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
}

// Blocks while the queue is full. A failure also ends the wait, since the worker has then gone and
// would never make room. The copying is done outside the lock, so the worker is not held up by it.
// Call it only before Finish, which ends the worker.
void VideoSink::OnFrame(const pc::Frame& frame) {
  std::unique_ptr<QueuedFrame> slot;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failure_ || queue_.size() < kQueueLength; });
    if (failure_) {
      failure_reported_ = true;
      std::rethrow_exception(failure_);
    }
    if (!spare_.empty()) {
      slot = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!slot) slot = std::make_unique<QueuedFrame>();
  slot->retrace = frame.retrace;
  std::memcpy(slot->pixels, frame.pixels.data(), sizeof slot->pixels);
  std::memcpy(slot->dac, frame.dac.data(), sizeof slot->dac);
  slot->rgb = *frame.rgb;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(slot));
  }
  changed_.notify_all();
}

void VideoSink::EncodeQueuedFrames() {
  for (;;) {
    std::unique_ptr<QueuedFrame> next;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and everything is encoded
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      encoder_->Encode(next->retrace, next->pixels, next->dac, next->rgb);
    } catch (const SinkError&) {
      // The exception cannot cross to the other thread by itself, so it is stored, and a waiting
      // OnFrame is woken to rethrow it. Frames still queued are dropped.
      std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
      queue_.clear();
      changed_.notify_all();
      return;
    }
    {
      std::lock_guard lock(mutex_);
      spare_.push_back(std::move(next));
    }
    changed_.notify_all();
  }
}

// A second call, as when the destructor follows Finish, returns at once because a joined thread is
// not joinable. stopping_ is set under the lock so that the worker cannot miss it between testing
// its condition and going to sleep.
void VideoSink::StopWorker() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

// With the worker joined, failure_ can be read without the lock. A failure that OnFrame has
// already thrown leads only to the clean-up below and is not thrown again; a new one reaches the
// caller once the file is removed.
void VideoSink::Finish() {
  StopWorker();
  try {
    if (failure_ && failure_reported_) throw SinkError("");  // said already; only clean up
    if (failure_) std::rethrow_exception(failure_);
    encoder_->Close();
  } catch (const SinkError&) {
    const std::string path = encoder_->path;
    encoder_->finished = true;
    encoder_.reset();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!failure_reported_) throw;
  }
}

}  // namespace host
