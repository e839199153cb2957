/*
 * Checks modifiers first, then single characters, then named keys; an empty result refuses the
 * key.
 */
#include "host/web/keys.h"

namespace host::web {

KeyBytes BrowserKeyBytes(std::string_view key, KeyModifiers modifiers) {
  if (modifiers.ctrl || modifiers.alt || modifiers.meta) return {};
  if (key.size() == 1) {
    const auto c = static_cast<unsigned char>(key[0]);
    if (c >= 32 && c <= 126) return CharacterKey(c);
    return {};
  }
  // Multi-byte characters such as "é" (two UTF-8 bytes) also reach this lookup.
  const auto named = NamedKeyByDomName(key);
  if (!named || named->browser_keeps) return {};
  return named->bytes;
}

}  // namespace host::web
