/*
 * Keeps one status line on standard error up to date, redrawing it in place at most every 250 ms.
 * Finish ends the line so that later output starts on a fresh one.
 */
#include "host/capture/progress.h"

#include <cstdio>

#include "host/base/time_notation.h"

namespace host {

namespace {
constexpr auto kInterval = std::chrono::milliseconds(250);
}

ProgressLine::ProgressLine(std::string program_name)
    : name_(std::move(program_name)), start_(std::chrono::steady_clock::now()), last_print_(start_) {}

void ProgressLine::OnFrame(const pc::Frame& frame) {
  const auto now = std::chrono::steady_clock::now();
  // last_print_ begins at the start time, so a run shorter than the interval prints nothing, and
  // Finish then adds no newline.
  if (now - last_print_ < kInterval) return;
  last_print_ = now;
  Print(frame);
}

void ProgressLine::Print(const pc::Frame& frame) {
  const double emulated = static_cast<double>(frame.time_us()) / 1e6;
  const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // The carriage return overwrites the previous text, and the trailing spaces cover what a
  // slightly longer one left.
  std::fprintf(stderr, "\r%s: %s emulated, %lld frames, %.1fx real time  ", name_.c_str(),
               FormatTime(frame.time_us(), 1).c_str(), static_cast<long long>(frame.index + 1),
               real > 0 ? emulated / real : 0.0);
  std::fflush(stderr);
  printed_ = true;
}

void ProgressLine::Finish() {
  if (printed_) std::fputc('\n', stderr);
  printed_ = false;
}

}  // namespace host
