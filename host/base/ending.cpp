#include "host/base/ending.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace host {

namespace {
// One run per process: the finisher of the run under way.
std::function<void()> g_finish_captures;
}  // namespace

void SetCaptureFinisher(std::function<void()> finish) { g_finish_captures = std::move(finish); }

void FinishCapturesAndExit(int status) {
  std::function<void()> finish = std::exchange(g_finish_captures, nullptr);
  std::fflush(stdout);
  if (finish) finish();
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace host
