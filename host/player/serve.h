// A part served to a player: the backend of a program started with --serve. Its clock is
// virtual (so every frame is the headless run's), its frames go to the player.
#pragma once

#include <memory>

#include "host/backend.h"

namespace host::player {

// Takes over `socket` (the player's end is on the other side); on failure says why.
std::unique_ptr<Backend> MakeServedBackend(int socket, std::string* error);

}  // namespace host::player
