// The window backend: an SDL2 window showing the emulated display at a whole scale,
// nearest neighbour, on the real clock. Frames arrive from the machine as they are
// composed; input is polled whenever the machine looks at the clock.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "host/backend.h"
#include "host/player/window_hooks.h"
#include "host/sdl_keys.h"
#include "host/sdl_picture.h"

namespace host {

namespace {

// The machine pumps events at every look at the clock, thousands of times a second
// while a program polls the retrace; the window system is asked at most this often.
constexpr auto kPollInterval = std::chrono::milliseconds(1);

struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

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
    started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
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

class WindowBackend final : public Backend, public pc::FrameSink, public pc::EventSource {
 public:
  bool Open(const WindowOptions& options, std::string* error);

  std::unique_ptr<pc::Clock> MakeClock() override { return std::make_unique<pc::RealClock>(); }
  pc::FrameSink* display() override { return this; }
  pc::EventSource* events() override { return this; }

  void OnFrame(const pc::Frame& frame) override;
  // Text mode has no frames; its screen is the terminal, so the window goes black.
  void OnDisplayOff() override {
    showing_picture_ = false;
    Present();
  }
  void Pump(pc::Machine& machine) override;

 private:
  void Handle(const SDL_Event& event, pc::Machine& machine);
  void ToggleFullscreen();
  void Present();

  // Declared first, so that SDL shuts down after the texture, renderer and window are gone.
  SdlVideo video_;
  SdlPtr<SDL_Window> window_;
  SdlPtr<SDL_Renderer> renderer_;
  SdlPtr<SDL_Texture> texture_;

  // What the window shows: black, or the texture, which holds the frame copied below.
  bool showing_picture_ = false;
  bool redraw_ = false;
  std::array<std::uint8_t, pc::kScreenPixels> shown_pixels_{};
  pc::Palette shown_dac_{};
  std::chrono::steady_clock::time_point next_poll_{};
  player::WindowHooks* hooks_ = nullptr;  // a player's controls and overlays
  bool swallow_text_ = false;             // the text of a key the player took
};

bool WindowBackend::Open(const WindowOptions& options, std::string* error) {
  const auto fail = [&](const std::string& what) {
    if (error) *error = what + "; --headless runs without a window";
    return false;
  };
  std::string why;
  if (!video_.Start(&why)) return fail(why);
  hooks_ = options.hooks;

  int scale = options.scale;
  if (scale <= 0) {
    SDL_Rect usable;
    scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? FittingScale(usable.w, usable.h) : 1;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, pc::kScreenWidth * scale,
                                 pc::kScreenHeight * scale, flags));
  if (!window_) return fail(SDL_GetError());
  SDL_SetWindowMinimumSize(window_.get(), pc::kScreenWidth, pc::kScreenHeight);
  if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);

  // Presenting waits for the display's retrace, so frames never tear.
  const Uint32 renderer_kinds[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                                   SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC,
                                   SDL_RENDERER_SOFTWARE};
  for (const Uint32 kind : renderer_kinds) {
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, kind));
    if (renderer_) break;
  }
  if (!renderer_) return fail(std::string("no renderer (") + SDL_GetError() + ")");

  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                   SDL_TEXTUREACCESS_STREAMING, pc::kScreenWidth,
                                   pc::kScreenHeight));
  if (!texture_) return fail(std::string("no texture (") + SDL_GetError() + ")");
  SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);

  Present();  // black until the first frame
  return true;
}

void WindowBackend::OnFrame(const pc::Frame& frame) {
  // When the next frame is already due, this one would only hold the program up.
  if (frame.behind) return;
  // A program waiting on the retrace shows the same picture again and again; drawing it
  // again would cost the host's time for nothing.
  if (!hooks_ && showing_picture_ && std::ranges::equal(frame.pixels, shown_pixels_) &&
      std::ranges::equal(frame.dac, shown_dac_)) {
    return;
  }
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_.get(), nullptr, &texels, &pitch) != 0) return;
  ConvertFrame(frame.pixels, *frame.rgb, texels, pitch);
  if (hooks_) hooks_->PaintOverlay(texels, pitch);
  SDL_UnlockTexture(texture_.get());
  std::ranges::copy(frame.pixels, shown_pixels_.begin());
  std::ranges::copy(frame.dac, shown_dac_.begin());
  showing_picture_ = true;
  Present();
}

void WindowBackend::Pump(pc::Machine& machine) {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_poll_) return;
  next_poll_ = now + kPollInterval;

  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event, machine);
  if (hooks_)
    if (const auto title = hooks_->TakeTitle()) SDL_SetWindowTitle(window_.get(), title->c_str());
  if (redraw_) Present();
}

void WindowBackend::Handle(const SDL_Event& event, pc::Machine& machine) {
  switch (event.type) {
    case SDL_QUIT:
      throw pc::ProgramExit{0};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: throw pc::ProgramExit{0};
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED: redraw_ = true; break;
        default: break;
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode key = event.key.keysym.sym;
      const Uint16 mod = event.key.keysym.mod;
      if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
        if (!event.key.repeat) ToggleFullscreen();
        break;
      }
      // Ctrl+C in the window does what it does in the terminal.
      if (key == SDLK_c && (mod & KMOD_CTRL) && !(mod & KMOD_ALT)) {
        std::raise(SIGINT);
        break;
      }
      if (hooks_ && hooks_->TakeKey(key, mod, event.key.repeat != 0)) {
        swallow_text_ = key >= 32 && key < 127;
        break;
      }
      const KeyBytes bytes = KeyDownBytes(key, mod);
      for (int i = 0; i < bytes.count; ++i) machine.PressKey(bytes.bytes[i]);
      break;
    }
    case SDL_TEXTINPUT:
      if (std::exchange(swallow_text_, false)) break;
      for (char c : PrintableText(event.text.text)) machine.PressKey(static_cast<std::uint8_t>(c));
      break;
    default:
      break;
  }
}

void WindowBackend::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
  redraw_ = true;
}

void WindowBackend::Present() {
  redraw_ = false;
  SDL_Renderer* r = renderer_.get();
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  if (showing_picture_) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(r, &width, &height);
    const PictureRect place = LetterboxRect(width, height);
    if (hooks_) hooks_->OnScale(std::max(1, place.width / pc::kScreenWidth));
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_RenderCopy(r, texture_.get(), nullptr, &target);
  }
  SDL_RenderPresent(r);
}

}  // namespace

std::unique_ptr<Backend> MakeWindowBackend(const WindowOptions& options, std::string* error) {
  auto backend = std::make_unique<WindowBackend>();
  if (!backend->Open(options, error)) return nullptr;
  return backend;
}

}  // namespace host
