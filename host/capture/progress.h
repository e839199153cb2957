// A one-line progress display on standard error for long headless work (recording):
// emulated time done, frames, and speed against real time.
#pragma once

#include <chrono>
#include <string>

#include "host/capture/capture.h"
#include "pc/machine.h"

namespace host {

class ProgressLine final : public Capture {
 public:
  explicit ProgressLine(std::string program_name);
  void OnFrame(const pc::Frame& frame) override;
  void Finish() override;

 private:
  void Print(const pc::Frame& frame);

  std::string name_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_print_;
  bool printed_ = false;
};

}  // namespace host
