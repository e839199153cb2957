// Standard error sent nowhere for a while: the libraries under SDL (Wayland's client, for
// one) print their own notes while SDL looks for a window system ("XDG_RUNTIME_DIR is
// invalid ..."), which mean nothing to the user. What fails is said by the caller, from
// SDL_GetError.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace host {

class QuietStandardError {
 public:
  QuietStandardError() {
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace host
