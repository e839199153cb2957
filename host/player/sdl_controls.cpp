// The controls on SDL's key codes.
#include <SDL.h>

#include "host/sdl_window.h"

namespace host {

using player::Action;

// Returns the player's action for a key, or nothing when the key is not a control. The codes are
// SDL key codes, not scancodes, so the letters follow the keyboard layout.
std::optional<Action> SdlControlForKey(int key, unsigned modifiers) {
  // Combinations with Ctrl, Alt or the GUI key are never controls. Shift and the lock keys are not
  // tested, so they change nothing here.
  if (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return std::nullopt;
  switch (key) {
    case SDLK_p:
    case SDLK_PAUSE: return Action::kPause;
    case SDLK_PERIOD: return Action::kStepForward;
    case SDLK_COMMA: return Action::kStepBack;
    case SDLK_RIGHT: return Action::kForward5;
    case SDLK_LEFT: return Action::kBack5;
    case SDLK_UP: return Action::kForward60;
    case SDLK_DOWN: return Action::kBack60;
    case SDLK_PAGEDOWN: return Action::kNextPart;
    case SDLK_PAGEUP: return Action::kPreviousPart;
    case SDLK_HOME: return Action::kRestartPart;
    case SDLK_F12: return Action::kScreenshot;
    case SDLK_i: return Action::kInfo;
    case SDLK_F1: return Action::kHelp;
    case SDLK_q:
    case SDLK_ESCAPE: return Action::kQuit;
    default: return std::nullopt;
  }
}

}  // namespace host
