// A part served to a player: the backend of a program started with --serve (opened with
// host::OpenServedBackend, host/backend/backend.h). Its clock is virtual (so every frame
// is the headless run's), its frames go to the player over shared memory.
#pragma once

#include "host/backend/backend.h"
