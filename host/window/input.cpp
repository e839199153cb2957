/*
 * Drains SDL's event queue up to a limit and sorts each event by who wants it: the window's owner,
 * a player's controls or the emulated machine. Redraws, placements and full-screen toggles are
 * gathered in the returned WindowRequests, while keys and mouse events act at once through the
 * machine or the hooks. KeyRoute outlives a call, so key timing and a pending text to swallow
 * carry over from one batch to the next. Closing the window leaves by exception, and the requests
 * gathered so far go with it.
 */
#include "host/window/input.h"

#include <array>
#include <csignal>
#include <cstdint>
#include <utility>

#include "host/window/keys.h"

namespace host {

namespace {

enum class Outcome { kGoOn, kEndBatch };

// A mouse position in the window as a point of the picture.
PointerEvent PointerAt(PointerEvent::Kind kind, int x, int y, const PictureRect& place) {
  PointerEvent event;
  event.kind = kind;
  // An empty rectangle would divide by zero; the event then keeps its default position.
  if (place.width > 0 && place.height > 0) {
    event.x = (x - place.x) * static_cast<double>(pc::kScreenWidth) / place.width;
    event.y = (y - place.y) * static_cast<double>(pc::kScreenHeight) / place.height;
  }
  return event;
}

void HandlePointer(const SDL_Event& event, KeyRoute* route) {
  if (!route->hooks) return;
  using Kind = PointerEvent::Kind;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      route->hooks->TakePointer(PointerAt(Kind::kMove, event.motion.x, event.motion.y, route->place));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT) break;
      auto pointer = PointerAt(event.type == SDL_MOUSEBUTTONDOWN ? Kind::kPress : Kind::kRelease, event.button.x,
                               event.button.y, route->place);
      pointer.clicks = event.button.clicks;
      route->hooks->TakePointer(pointer);
      break;
    }
    default: break;
  }
}

Outcome Handle(const SDL_Event& event, pc::Machine& machine, WindowRequests* requests, KeyRoute* route) {
  switch (event.type) {
    case SDL_QUIT:
      throw pc::ProgramExit{0};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: throw pc::ProgramExit{0};
        case SDL_WINDOWEVENT_SHOWN:
          requests->placed = true;
          requests->redraw = true;
          break;
        case SDL_WINDOWEVENT_MOVED: requests->placed = true; break;  // the window system keeps its pixels
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED: requests->redraw = true; break;
        default: break;
      }
      break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: HandlePointer(event, route); break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: requests->redraw = true; break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& keysym = event.key.keysym;
      bool repeat = event.key.repeat != 0;
      if (keysym.scancode >= 0 && keysym.scancode < SDL_NUM_SCANCODES) {
        std::uint32_t& pressed_at = route->pressed_at[static_cast<std::size_t>(keysym.scancode)];
        // Pressed at 1000, a "repeat" at 1150 is only 150 ms later and becomes a new press, moving
        // the mark to 1150. One at 1500 stays a repeat and leaves the mark alone. The unsigned
        // difference stays right when the timestamp wraps.
        if (repeat && event.key.timestamp - pressed_at < kShortestRepeatDelayMs) repeat = false;
        if (!repeat) pressed_at = event.key.timestamp;
      }
      // A player's controls have Alt+Enter and Escape of their own (keys.json).
      if ((keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (keysym.mod & KMOD_ALT) && !route->hooks) {
        if (!repeat) ++requests->fullscreen_toggles;
        break;
      }
      // Escape in full screen leaves it, as video players do; only in a window does it quit.
      if (keysym.sym == SDLK_ESCAPE && !(keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT)) && !route->hooks) {
        if (route->fullscreen) {
          if (!repeat) ++requests->fullscreen_toggles;
          route->fullscreen = false;  // a second Escape in this batch quits
          break;
        }
      }
      // Ctrl+C in the window does what it does in the terminal.
      if (keysym.sym == SDLK_c && (keysym.mod & KMOD_CTRL) && !(keysym.mod & KMOD_ALT)) {
        // Tested before the hooks, so a player's controls cannot take Ctrl+C.
        std::raise(SIGINT);
        return Outcome::kEndBatch;
      }
      if (route->hooks && route->hooks->TakeKey(ControlKeyPress(keysym, repeat))) {
        // Only a key with a printable code has text to swallow; any other taken key, such as F12,
        // clears the flag so that it cannot eat later text.
        route->swallow_text = keysym.sym >= 32 && keysym.sym < 127;
        break;
      }
      const KeyBytes bytes = KeyDownBytes(keysym.scancode, keysym.sym, keysym.mod);
      for (int i = 0; i < bytes.count; ++i) machine.PressKey(bytes.bytes[static_cast<std::size_t>(i)]);
      break;
    }
    case SDL_TEXTINPUT:
      if (std::exchange(route->swallow_text, false)) break;
      for (char c : PrintableText(event.text.text)) machine.PressKey(static_cast<std::uint8_t>(c));
      break;
    default:
      break;
  }
  return Outcome::kGoOn;
}

}  // namespace

WindowRequests TakeWindowEvents(pc::Machine& machine, int limit, KeyRoute* route) {
  WindowRequests requests;
  SDL_PumpEvents();
  std::array<SDL_Event, 64> batch;
  while (limit > 0) {
    // A limit of 100 is taken as 64 events and then 36.
    const int want = std::min(limit, static_cast<int>(batch.size()));
    const int got = SDL_PeepEvents(batch.data(), want, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (got <= 0) break;
    limit -= got;
    for (int i = 0; i < got; ++i) {
      if (Handle(batch[static_cast<std::size_t>(i)], machine, &requests, route) == Outcome::kEndBatch) {
        // What was taken after Ctrl+C is dropped: the program ends before it reads it.
        return requests;
      }
    }
    // A short batch means the queue is empty, as peeping does not pump new events in.
    if (got < want) break;
  }
  return requests;
}

}  // namespace host
