#include "host/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "host/backend.h"
#include "host/interrupt.h"
#include "host/web_clock.h"
#include "host/web_keys.h"

extern "C" {
void retrace_draw_frame(const std::uint8_t* rgba);
void retrace_report_exit(int status);
}

namespace host {

namespace {

// Set by the page (through retrace_request_stop) to end the running program, as closing
// the window does. Every program is a module of its own, so this starts false in each.
bool g_stop_requested = false;

// Keeps the newest composed frame and paints it when the browser gets its turn: painting
// more often than the page is shown would only cost time.
class CanvasDisplay final : public pc::FrameSink {
 public:
  CanvasDisplay() : pixels_(pc::kScreenPixels), rgba_(pc::kScreenPixels) {}

  void OnFrame(const pc::Frame& frame) override {
    std::copy(frame.pixels.begin(), frame.pixels.end(), pixels_.begin());
    palette_ = *frame.rgb;
    pending_ = true;
  }

  void Present() {
    if (!pending_) return;
    pending_ = false;
    std::array<std::uint32_t, 256> colour{};
    for (std::size_t i = 0; i < colour.size(); ++i) {
      // RGBA bytes in memory order.
      colour[i] = std::uint32_t{palette_[i].r} | std::uint32_t{palette_[i].g} << 8 |
                  std::uint32_t{palette_[i].b} << 16 | 0xFF000000u;
    }
    std::transform(pixels_.begin(), pixels_.end(), rgba_.begin(), [&](std::uint8_t p) { return colour[p]; });
    retrace_draw_frame(reinterpret_cast<const std::uint8_t*>(rgba_.data()));
  }

 private:
  std::vector<std::uint8_t> pixels_;
  pc::RgbPalette palette_{};
  std::vector<std::uint32_t> rgba_;
  bool pending_ = false;
};

// Keys pressed on the page go to the keyboard buffer; the page's stop request ends the
// program cleanly.
class PageInput final : public pc::EventSource {
 public:
  PageInput() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &PageInput::OnKeyDown);
  }
  ~PageInput() override {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  }
  PageInput(const PageInput&) = delete;
  PageInput& operator=(const PageInput&) = delete;

  void Pump(pc::Machine& machine) override {
    if (g_stop_requested) throw pc::ProgramExit{kInterruptedStatus};
    while (!pending_.empty()) {
      machine.PressKey(pending_.front());
      pending_.pop_front();
    }
  }

 private:
  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* user_data) {
    const web::KeyBytes bytes =
        web::BrowserKeyBytes(event->key, {event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0});
    if (bytes.count == 0) return EM_FALSE;  // the browser keeps it
    auto* self = static_cast<PageInput*>(user_data);
    for (int i = 0; i < bytes.count; ++i) self->pending_.push_back(bytes.bytes[static_cast<std::size_t>(i)]);
    return EM_TRUE;  // taken: no page scrolling or button presses from the program's keys
  }

  std::deque<std::uint8_t> pending_;
};

class WebBackend final : public Backend {
 public:
  explicit WebBackend(bool virtual_clock) : virtual_clock_(virtual_clock) {}

  std::unique_ptr<pc::Clock> MakeClock() override {
    web::BeforeYield present = [this] { display_.Present(); };
    if (virtual_clock_) return std::make_unique<web::WebVirtualClock>(std::move(present));
    return std::make_unique<web::WebRealClock>(std::move(present));
  }
  pc::FrameSink* display() override { return &display_; }
  pc::EventSource* events() override { return &input_; }

  ~WebBackend() override { display_.Present(); }  // the last frame stays on the canvas

 private:
  bool virtual_clock_;
  CanvasDisplay display_;
  PageInput input_;
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<WebBackend>(true); }

std::unique_ptr<Backend> MakeWindowBackend(const WindowOptions&, std::string*) {
  return std::make_unique<WebBackend>(false);
}

void web::ReportExit(int status) { retrace_report_exit(status); }

}  // namespace host

// The page's stop button, and the page starting another program while one plays.
extern "C" EMSCRIPTEN_KEEPALIVE void retrace_request_stop() { host::g_stop_requested = true; }
