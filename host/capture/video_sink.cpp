#include "host/capture/video_sink.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "host/capture/sink_error.h"
#include "host/capture/video_module_loader.h"
#include "host/capture/output_descriptor.h"
#include "host/capture/recording_budget.h"
#include "host/capture/recording_name.h"
#include "host/capture/recording_written.h"

namespace host {

namespace {

// The memory of the frames waiting for the encoder; the emulation waits when it is full.
constexpr std::size_t kQueueBytes = 1 << 20;
// How long writes to a FIFO or device may make no progress, once a stop is requested,
// before the output is given up. A slow encoder is never a reason: only a blocked write.
constexpr std::int64_t kStallLimitMs = 500;
constexpr auto kWaitSlice = std::chrono::milliseconds(50);

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::string RecordingChoiceProblem(const std::string& path, const std::string& quality) {
  const std::optional<video::Container> container = video::ContainerOfName(path);
  if (!container) return "the file name must end in .mp4 (H.264) or .mkv (lossless FFV1)";
  if (!quality.empty() && quality != "fast" && quality != "share" && quality != "lossless")
    return "the quality must be fast, share or lossless";
  if (*container == video::Container::kMp4 && quality == "lossless")
    return "a lossless recording is a .mkv file (FFV1): MP4 players show no exact pixels";
  return {};
}

struct VideoSink::QueuedFrame {
  std::int64_t retrace = 0;
  std::uint8_t pixels[pc::kScreenPixels];
  pc::RgbPalette rgb;
};

VideoSink::VideoSink(VideoSettings settings) : settings_(std::move(settings)) {
  const std::string& path = settings_.path;
  auto fail = [&](const std::string& why) { throw SinkError("recording " + path + ": " + why); };
  video::EncoderSettings encoder;
  if (const std::string why = RecordingChoiceProblem(path, settings_.quality); !why.empty()) fail(why);
  encoder.output.container = *video::ContainerOfName(path);
  const bool mp4 = encoder.output.container == video::Container::kMp4;
  const std::string& q = settings_.quality;
  if (q.empty()) encoder.quality = mp4 ? video::Quality::kShare : video::Quality::kLossless;
  else if (q == "fast") encoder.quality = video::Quality::kFast;
  else if (q == "share") encoder.quality = video::Quality::kShare;
  else encoder.quality = video::Quality::kLossless;
  encoder.scale = settings_.scale;
  const EncoderBudget budget =
      BudgetEncoder(settings_.scale, encoder.quality, settings_.cores > 0 ? settings_.cores : AvailableCores());
  encoder.threads = budget.threads;

  const video::ModuleApi* loaded = nullptr;
  try {
    loaded = &video::LoadModule();
  } catch (const SinkError& e) {
    throw SinkError(std::string("cannot record: ") + e.what());
  }
  const video::ModuleApi& module = *loaded;
  try {
    file_ = std::make_unique<OutputDescriptor>(path, settings_.stop_requested);
  } catch (const SinkError& e) {
    throw SinkError(std::string("cannot write the recording ") + e.what());
  }
  encoder.output.fd = file_->fd();
  encoder.output.path = path;
  encoder.output.seekable = file_->regular();
  encoder.output.give_up = [this](std::int64_t stalled_ms) {
    write_blocked_since_ms_ = NowMs() - stalled_ms;
    return GiveUp(stalled_ms);
  };
  // The encoder starts on the recording's own thread while the program starts: x264's
  // set-up at this size takes longer than the program's first frames, which the queue holds.
  worker_ = std::thread([this, &module, encoder] {
    std::string error;
    std::unique_ptr<video::Encoder> opened = module.open_encoder(encoder, &error);
    write_blocked_since_ms_ = 0;
    {
      std::lock_guard lock(mutex_);
      if (!opened) failure_ = error;
      encoder_ = std::move(opened);
    }
    changed_.notify_all();
    if (encoder_) EncodeQueuedFrames();
  });
}

VideoSink::~VideoSink() {
  if (!finished_) Abandon();
  StopWorker();
  encoder_.reset();
  file_.reset();  // removes the temporary file of an unfinished recording
}

bool VideoSink::GiveUp(std::int64_t stalled_ms) const {
  if (abandoned_.load(std::memory_order_relaxed)) return true;
  // A regular file always takes its writes, however slowly: it is never given up.
  if (file_->regular()) return false;
  return stalled_ms >= kStallLimitMs && settings_.stop_requested && settings_.stop_requested();
}

template <typename Ready>
bool VideoSink::WaitFor(std::unique_lock<std::mutex>& lock, Ready ready) {
  while (!ready()) {
    // The encoder may be slow (a busy machine): that is waited for. Only a write that
    // has been blocked, making no progress, lets a stop give the output up.
    const std::int64_t blocked_since = write_blocked_since_ms_.load();
    if (abandoned_.load(std::memory_order_relaxed)) return false;
    if (blocked_since != 0 && GiveUp(NowMs() - blocked_since)) return false;
    changed_.wait_for(lock, kWaitSlice);
  }
  return true;
}

void VideoSink::OnFrame(const pc::Frame& frame) {
  std::unique_ptr<QueuedFrame> slot;
  {
    std::unique_lock lock(mutex_);
    if (finished_) return;
    constexpr std::size_t kQueueLength = std::max<std::size_t>(2, kQueueBytes / sizeof(QueuedFrame));
    const bool room = WaitFor(lock, [&] { return !failure_.empty() || queue_.size() < kQueueLength; });
    if (!failure_.empty()) {
      if (failure_reported_) return;
      failure_reported_ = true;
      throw SinkError("recording " + settings_.path + ": " + failure_);
    }
    if (!room) {
      ++dropped_;  // the run is ending and nobody takes the video
      return;
    }
    if (!spare_.empty()) {
      slot = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!slot) slot = std::make_unique<QueuedFrame>();
  ++frames_;
  if (first_retrace_ < 0) first_retrace_ = frame.retrace;
  last_retrace_ = frame.retrace;
  slot->retrace = frame.retrace;
  std::memcpy(slot->pixels, frame.pixels.data(), sizeof slot->pixels);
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
    std::string error;
    const bool ok = encoder_->Encode(next->retrace, next->pixels, next->rgb, &error);
    write_blocked_since_ms_ = 0;
    {
      std::lock_guard lock(mutex_);
      if (!ok) {
        failure_ = error;
        queue_.clear();
      } else {
        spare_.push_back(std::move(next));
      }
    }
    changed_.notify_all();
    if (!ok) return;
  }
}

void VideoSink::StopWorker() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void VideoSink::Finish() {
  if (finished_) return;
  StopWorker();
  finished_ = true;
  std::string error = failure_;
  if (error.empty() && !encoder_) error = "the encoder did not start";
  if (error.empty() && abandoned_) error = "given up before it was complete";
  if (error.empty() && !encoder_->Finish(&error) && error.empty()) error = "cannot finish the file";
  if (error.empty() && dropped_ > 0)
    error = "nobody reads it (its writes made no progress for " + std::to_string(kStallLimitMs) +
            " ms after the stop); the last " + std::to_string(dropped_) +
            (dropped_ == 1 ? " frame is missing" : " frames are missing");
  encoder_.reset();
  if (error.empty()) {
    try {
      file_->Commit();
    } catch (const SinkError& e) {
      throw SinkError(std::string("recording ") + e.what());
    }
    if (!settings_.report_as.empty())
      SayRecordingWritten(settings_.report_as,
                          {settings_.path, std::max<std::int64_t>(frames_, 1),  // none: one black frame
                           first_retrace_ < 0 ? 1 : last_retrace_ - first_retrace_ + 1});
    return;
  }
  file_->Discard();
  if (!failure_reported_ || error != failure_) throw SinkError("recording " + settings_.path + ": " + error);
}

}  // namespace host
