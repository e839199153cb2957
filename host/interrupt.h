// The exit status of a run ended by Ctrl-C (SIGINT), as shells report it.
#pragma once

#include <csignal>

namespace host {

inline constexpr int kInterruptedStatus = 128 + SIGINT;

}  // namespace host
