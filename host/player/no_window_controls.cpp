// Builds without a window take no keys.
#include "host/player/controls.h"

namespace host::player {

std::optional<Action> ControlForKey(int, unsigned) { return std::nullopt; }

}  // namespace host::player
