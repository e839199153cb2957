#include "host/web/backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/backend/backend.h"
#include "host/capture/frame_log.h"
#include "host/base/stop_signals.h"
#include "host/web/clock.h"
#include "host/web/keys.h"

extern "C" {
int retrace_draw_frame(const std::uint8_t* rgba, const char* log_line);
void retrace_report_exit(int status);
void retrace_yield_to_browser();
}

namespace host {

namespace {

// Set by the page (through retrace_request_stop) to end the running program, as closing
// the window does; filled by the page (retrace_press_key) with keys it sends, such as a tap on
// the picture. Every program is a module of its own, so these start empty in each.
bool g_stop_requested = false;
std::deque<std::uint8_t> g_page_keys;

// Keeps the newest composed frame and paints it when the browser gets its turn: painting
// more often than the page is shown would only cost time. The page also gets the frame's
// log line, so that it can tell which frame it shows.
class CanvasDisplay final : public pc::FrameSink {
 public:
  CanvasDisplay() : pixels_(pc::kScreenPixels), rgba_(pc::kScreenPixels) {}

  void OnFrame(const pc::Frame& frame) override {
    std::copy(frame.pixels.begin(), frame.pixels.end(), pixels_.begin());
    palette_ = *frame.rgb;
    line_ = FrameLogLine(frame);
    pending_ = true;
  }

  void Present() {
    if (!pending_) return;
    std::array<std::uint32_t, 256> colour{};
    for (std::size_t i = 0; i < colour.size(); ++i) {
      // RGBA bytes in memory order.
      colour[i] = std::uint32_t{palette_[i].r} | std::uint32_t{palette_[i].g} << 8 |
                  std::uint32_t{palette_[i].b} << 16 | 0xFF000000u;
    }
    std::transform(pixels_.begin(), pixels_.end(), rgba_.begin(), [&](std::uint8_t p) { return colour[p]; });
    if (retrace_draw_frame(reinterpret_cast<const std::uint8_t*>(rgba_.data()), line_.c_str()) != 0) pending_ = false;
  }

 private:
  std::vector<std::uint8_t> pixels_;
  pc::RgbPalette palette_{};
  std::vector<std::uint32_t> rgba_;
  std::string line_;
  bool pending_ = false;
};

// Keys pressed on the page go to the keyboard buffer (the page keeps its player keys to
// itself); the page's stop request ends the program cleanly. An instance in a worker (the
// page's snapshot maker) has no window, and no key reaches it. Whether there is a window is
// asked each time, never kept in memory: a snapshot made in the worker brings its memory into
// an instance on the page, which must still let go of its window's listener at the end.
class PageInput final : public pc::EventSource {
 public:
  PageInput() {
    if (PageHasWindow()) emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &PageInput::OnKeyDown);
  }
  ~PageInput() override {
    if (PageHasWindow()) emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  }
  PageInput(const PageInput&) = delete;
  PageInput& operator=(const PageInput&) = delete;

  void Pump(pc::Machine& machine) override {
    if (g_stop_requested) throw pc::ProgramExit{kInterruptedStatus};
    while (!g_page_keys.empty()) {
      machine.PressKey(g_page_keys.front());
      g_page_keys.pop_front();
    }
  }

 private:
  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    const web::KeyBytes bytes =
        web::BrowserKeyBytes(event->key, {event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0});
    if (bytes.count == 0) return EM_FALSE;  // the browser keeps it
    for (int i = 0; i < bytes.count; ++i) g_page_keys.push_back(bytes.bytes[static_cast<std::size_t>(i)]);
    return EM_TRUE;  // taken: no page scrolling or button presses from the program's keys
  }

  static bool PageHasWindow() { return EM_ASM_INT({ return typeof window !== 'undefined'; }) != 0; }
};

// One backend for every run in the page: the page's clock decides how fast time goes
// (the virtual clock is a target of infinity), so a window and a headless run differ only in
// what the page asks for.
class WebBackend final : public Backend {
 public:
  std::unique_ptr<pc::Clock> MakeClock() override {
    return std::make_unique<web::PageClock>([this] { display_.Present(); });
  }
  pc::FrameSink* display() override { return &display_; }
  pc::EventSource* events() override { return &input_; }
  // The browser gets a turn between the host's setup and the program's own, so that a start
  // is two tasks of the page's thread, neither of them long.
  void OnProgramStart() override { retrace_yield_to_browser(); }

  ~WebBackend() override { display_.Present(); }  // the last frame stays on the canvas

 private:
  CanvasDisplay display_;
  PageInput input_;
};

}  // namespace

std::unique_ptr<Backend> OpenPageBackend(const BackendRequest&, std::string*) { return std::make_unique<WebBackend>(); }

void web::ReportExit(int status) { retrace_report_exit(status); }

}  // namespace host

// The page's stop: another part chosen, a seek, or the page going away.
extern "C" EMSCRIPTEN_KEEPALIVE void retrace_request_stop() { host::g_stop_requested = true; }
// A key the page sends the program (a tap on the picture): one character for the keyboard buffer.
extern "C" EMSCRIPTEN_KEEPALIVE void retrace_press_key(int character) {
  host::g_page_keys.push_back(static_cast<std::uint8_t>(character));
}
