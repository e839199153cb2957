#include "host/sdl_keys.h"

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

std::string PrintableText(const char* utf8) {
  std::string out;
  for (const char* p = utf8; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 32 && c <= 126) out.push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace host
