// Key presses from the browser as the DOS keyboard buffer receives them. The page reports
// each key by its DOM `key` value ("a", "Enter", "ArrowUp", ...), which already follows
// the keyboard layout.
#pragma once

#include <string_view>

#include "host/keys.h"

namespace host::web {

using host::KeyBytes;

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// Printable ASCII (32 ... 126) and the named keys of host/keys.h. Anything held with Ctrl,
// Alt or Meta, the keys a page leaves to the browser (Tab, the function keys) and keys
// outside ASCII give nothing: those stay with the browser (moving the focus, reload, full
// screen, shortcuts).
KeyBytes BrowserKeyBytes(std::string_view key, KeyModifiers modifiers);

}  // namespace host::web
