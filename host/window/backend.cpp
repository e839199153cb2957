// The window backend: an SDL2 window showing the emulated display at a whole scale,
// nearest neighbour, on the real clock. Frames arrive from the machine as they are
// composed and reach the window only when the picture changed (presenting is in
// presenter); input is taken whenever the machine looks at the clock (input);
// the window's size and place come from window_size.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "host/backend/backend.h"
#include "host/window/input.h"
#include "host/window/picture.h"
#include "host/window/presenter.h"
#include "host/window/window.h"
#include "host/window/window_size.h"
#include "host/window/display_loss.h"
#include "host/window/quiet_standard_error.h"

namespace host {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The machine pumps events at every look at the clock, thousands of times a second
// while a program polls the retrace; the window system is asked at most this often,
// and takes at most so many events each time.
constexpr auto kPollInterval = std::chrono::milliseconds(1);
constexpr int kEventsPerPoll = 256;
// Without a window manager, each change to or from full screen makes SDL wait for an
// answer that never comes; toggles coming faster than this are gathered into one.
constexpr auto kFullscreenInterval = std::chrono::milliseconds(250);

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// SDL's video subsystem, started before and shut down after everything made with it.
class SdlVideo {
 public:
  static bool IsInvisible(const char* driver) {
    return driver != nullptr &&
           (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
  }

  SdlVideo() = default;
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  ~SdlVideo() {
    if (!started_) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  // Starts video on a window system; on failure says why.
  bool Start(std::string* why) {
    // Ctrl-C belongs to the host, which ends the program cleanly; SDL must not take it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    {
      const QuietStandardError quiet;
      started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started_) {
      *why = std::string("no display (") + SDL_GetError() + ")";
      return false;
    }
    // When no window system answers, SDL falls back on drivers that draw nowhere; the
    // show would then play unseen. They are used only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (IsInvisible(driver) && (requested == nullptr || SDL_strcasecmp(requested, driver) != 0)) {
      *why = "no display (no window system found)";
      return false;
    }
    return true;
  }

 private:
  bool started_ = false;
};

std::optional<ScreenArea> UsableArea() {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0) return std::nullopt;
  return ScreenArea{r.x, r.y, r.w, r.h};
}

class WindowBackend final : public Backend, public pc::FrameSink, public pc::EventSource {
 public:
  explicit WindowBackend(const window::WindowHost& host) : host_(host) {}
  bool Open(const WindowOptions& options, std::string* error);

  std::unique_ptr<pc::Clock> MakeClock() override { return host_.make_clock(); }
  pc::FrameSink* display() override { return this; }
  pc::EventSource* events() override { return this; }

  void OnFrame(const pc::Frame& frame) override;
  // Text mode has no frames; its screen is the terminal, so the window goes black.
  void OnDisplayOff() override {
    showing_picture_ = false;
    presenter_->Show(nullptr, RowSpan{});
  }
  void Pump(pc::Machine& machine) override;
  int input_descriptor() override { return X11ConnectionDescriptor(window_.get()); }
  bool input_waiting() override {
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || X11EventsQueued(window_.get());
  }

 private:
  void ApplyFullscreen(SteadyClock::time_point now);
  void KeepTitleBarOnScreen();
  void Redraw() { presenter_->Redraw(showing_picture_ ? &picture_ : nullptr); }

  const window::WindowHost host_;
  // Declared before the window, so that SDL shuts down after the presenter and the window are gone.
  SdlVideo video_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<Presenter> presenter_;

  // What the window shows: black, or the picture kept here.
  bool showing_picture_ = false;
  std::array<std::uint8_t, pc::kScreenPixels> shown_pixels_{};
  pc::Palette shown_dac_{};
  pc::RgbPalette shown_rgb_{};
  ShownPicture picture_{shown_pixels_, &shown_rgb_};
  WindowHooks* hooks_ = nullptr;  // a player's controls and overlays
  bool overlay_shown_ = false;            // the picture on show has an overlay on it
  KeyRoute keys_;

  SteadyClock::time_point next_poll_{};
  bool want_fullscreen_ = false;
  bool fullscreen_ = false;
  SteadyClock::time_point next_fullscreen_change_{};
  std::optional<ScreenArea> usable_;
  bool title_bar_checked_ = false;
};

bool WindowBackend::Open(const WindowOptions& options, std::string* error) {
  const auto fail = [&](const std::string& what) {
    if (error) *error = what + "; --headless runs without a window";
    return false;
  };
  std::string why;
  if (!video_.Start(&why)) return fail(why);
  hooks_ = options.hooks;
  keys_.hooks = hooks_;
  FinishRunWhenDisplayLost(options.title.c_str(), SDL_GetCurrentVideoDriver(), host_.finish_captures_and_exit);

  usable_ = UsableArea();
  const WindowSize size = ChooseWindowSize(options.scale, usable_);
  if (!size.note.empty()) std::fprintf(stderr, "%s: %s\n", options.title.c_str(), size.note.c_str());
  title_bar_checked_ = !size.placed;

  // Hidden until it can draw, so that it appears once, black.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const int x = size.placed ? size.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const int y = size.placed ? size.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  window_.reset(SDL_CreateWindow(options.title.c_str(), x, y, pc::kScreenWidth * size.scale,
                                 pc::kScreenHeight * size.scale, flags));
  if (!window_) return fail(SDL_GetError());
  SDL_SetWindowMinimumSize(window_.get(), pc::kScreenWidth, pc::kScreenHeight);
  want_fullscreen_ = fullscreen_ = options.fullscreen;
  picture_.fill = options.fill;
  if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);

  presenter_ = MakePresenter(window_.get(), &why);
  if (!presenter_) return fail(why);
  SDL_ShowWindow(window_.get());
  Redraw();  // black until the first frame
  return true;
}

void WindowBackend::OnFrame(const pc::Frame& frame) {
  // When the next frame is already due, this one would only hold the program up.
  if (frame.behind) return;
  // A program waiting on the retrace shows the same picture again and again: it is shown
  // once. Otherwise only the rows that changed go to the window, all of them when the
  // colours did, or when a player's overlay is put on the picture or taken off it (a
  // player shows a frame again when its overlay changed).
  const bool overlay = hooks_ && hooks_->HasOverlay();
  const bool whole = overlay || overlay_shown_;
  const bool same_colours = std::ranges::equal(frame.dac, shown_dac_);
  const RowSpan changed =
      showing_picture_ && same_colours && !whole ? ChangedRows(frame.pixels, shown_pixels_) : RowSpan{};
  if (showing_picture_ && changed.empty()) return;
  const auto first = static_cast<std::ptrdiff_t>(changed.first) * pc::kScreenWidth;
  const auto end = static_cast<std::ptrdiff_t>(changed.end) * pc::kScreenWidth;
  std::copy(frame.pixels.begin() + first, frame.pixels.begin() + end, shown_pixels_.begin() + first);
  if (!same_colours) {
    std::ranges::copy(frame.dac, shown_dac_.begin());
    shown_rgb_ = *frame.rgb;
  }
  showing_picture_ = true;
  picture_.overlay = overlay ? hooks_ : nullptr;
  overlay_shown_ = overlay;
  presenter_->Show(&picture_, changed);
}

void WindowBackend::Pump(pc::Machine& machine) {
  const auto now = SteadyClock::now();
  if (now < next_poll_) return;
  next_poll_ = now + kPollInterval;

  keys_.fullscreen = want_fullscreen_;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_.get(), &width, &height);
  keys_.place = PlaceRect(width, height, picture_.fill);  // the mouse's picture, in window points
  WindowRequests requests = TakeWindowEvents(machine, kEventsPerPoll, &keys_);
  if (hooks_) {
    if (const auto title = hooks_->TakeTitle()) SDL_SetWindowTitle(window_.get(), title->c_str());
    hooks_->OnScale(FittingScale(width, height));
    const WindowWishes wishes = hooks_->TakeWishes();
    requests.fullscreen_toggles += wishes.fullscreen_toggles;
    if (wishes.toggle_fill) {
      picture_.fill = !picture_.fill;
      requests.redraw = true;
    }
  }
  if (requests.fullscreen_toggles % 2 != 0) want_fullscreen_ = !want_fullscreen_;
  ApplyFullscreen(now);
  if (requests.placed) KeepTitleBarOnScreen();
  if (requests.redraw) Redraw();
}

void WindowBackend::ApplyFullscreen(SteadyClock::time_point now) {
  if (want_fullscreen_ == fullscreen_ || now < next_fullscreen_change_) return;
  next_fullscreen_change_ = now + kFullscreenInterval;
  fullscreen_ = want_fullscreen_;
  SDL_SetWindowFullscreen(window_.get(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  Redraw();
}

// The window was placed inside the usable area, but its frame (known only once the window
// manager has put it round the window) may still push the title bar above it.
// The frame may also make the window, title bar included, taller or wider than the area:
// then the scale is reduced until it fits, as a scale too large for the screen is.
void WindowBackend::KeepTitleBarOnScreen() {
  if (title_bar_checked_ || fullscreen_ || !usable_) return;
  FrameExtents frame;
  if (SDL_GetWindowBordersSize(window_.get(), &frame.top, &frame.left, &frame.bottom, &frame.right) != 0 ||
      frame.top <= 0)
    return;
  title_bar_checked_ = true;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(window_.get(), &x, &y);
  SDL_GetWindowSize(window_.get(), &width, &height);
  const int scale = std::max(1, FittingScale(width, height));
  const auto fitted = FitWithFrame(scale, x, y, frame, *usable_);
  if (!fitted) return;
  if (fitted->scale != scale)
    SDL_SetWindowSize(window_.get(), fitted->scale * pc::kScreenWidth, fitted->scale * pc::kScreenHeight);
  SDL_SetWindowPosition(window_.get(), fitted->x, fitted->y);
}

}  // namespace

std::unique_ptr<Backend> OpenSdlWindow(const WindowOptions& options, const window::WindowHost& host,
                                       std::string* error) {
  auto backend = std::make_unique<WindowBackend>(host);
  if (!backend->Open(options, error)) return nullptr;
  return backend;
}

}  // namespace host
