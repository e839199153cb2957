#include "host/window/keys.h"

namespace host {

KeyBytes KeyDownBytes(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;  // Ctrl+Alt is AltGr on many layouts
  if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
    return CharacterKey(static_cast<std::uint8_t>(key - SDLK_a + 1));
  }
  // SDL's scancodes are the USB keyboard usages.
  if (const auto named = NamedKeyByUsage(static_cast<unsigned>(scancode))) return named->bytes;
  return {};
}

KeyPress ControlKeyPress(const SDL_Keysym& keysym, bool repeat) {
  KeyPress press;
  press.repeat = repeat;
  if (keysym.mod & KMOD_SHIFT) press.modifiers |= kShiftKey;
  if (keysym.mod & KMOD_CTRL) press.modifiers |= kCtrlKey;
  if (keysym.mod & KMOD_ALT) press.modifiers |= kAltKey;
  if (keysym.mod & KMOD_GUI) press.modifiers |= kMetaKey;
  // SDL's key codes of printable keys are the characters they type on the layout.
  if (keysym.sym >= 32 && keysym.sym < 127) {
    press.character = static_cast<char>(keysym.sym);
    return press;
  }
  // Keys the DOS buffer has no byte for, but the controls use.
  switch (keysym.sym) {
    case SDLK_PAUSE: press.name = "Pause"; return press;
    case SDLK_F11: press.name = "F11"; return press;
    case SDLK_F12: press.name = "F12"; return press;
    default: break;
  }
  if (const auto named = NamedKeyByUsage(static_cast<unsigned>(keysym.scancode))) press.name = named->dom_name;
  return press;
}

std::string PrintableText(const char* utf8) {
  std::string out;
  for (const char* p = utf8; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 32 && c <= 126) out.push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace host
