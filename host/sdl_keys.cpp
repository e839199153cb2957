#include "host/sdl_keys.h"

namespace host {

namespace {

KeyBytes One(std::uint8_t c) { return {1, {c, 0}}; }
KeyBytes Extended(std::uint8_t scan_code) { return {2, {0, scan_code}}; }

}  // namespace

KeyBytes KeyDownBytes(SDL_Keycode key, std::uint16_t modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;  // Ctrl+Alt is AltGr on many layouts
  if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
    return One(static_cast<std::uint8_t>(key - SDLK_a + 1));
  }
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return One(13);
    case SDLK_ESCAPE: return One(27);
    case SDLK_BACKSPACE: return One(8);
    case SDLK_TAB: return One(9);
    case SDLK_F1: return Extended(59);
    case SDLK_F2: return Extended(60);
    case SDLK_F3: return Extended(61);
    case SDLK_F4: return Extended(62);
    case SDLK_F5: return Extended(63);
    case SDLK_F6: return Extended(64);
    case SDLK_F7: return Extended(65);
    case SDLK_F8: return Extended(66);
    case SDLK_F9: return Extended(67);
    case SDLK_F10: return Extended(68);
    case SDLK_HOME: return Extended(71);
    case SDLK_UP: return Extended(72);
    case SDLK_PAGEUP: return Extended(73);
    case SDLK_LEFT: return Extended(75);
    case SDLK_RIGHT: return Extended(77);
    case SDLK_END: return Extended(79);
    case SDLK_DOWN: return Extended(80);
    case SDLK_PAGEDOWN: return Extended(81);
    case SDLK_INSERT: return Extended(82);
    case SDLK_DELETE: return Extended(83);
    default: return {};
  }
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
