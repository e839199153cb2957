/*
 * Keeps descriptors 0 to 2 occupied from the start of a run and turns lost output into an exit
 * status at its end. The guard must run before other files are opened, and it records a closed
 * standard output for the later message.
 */
#include "host/run/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/base/exit_status.h"
#include "host/capture/sink_error.h"

namespace host {

namespace {

bool g_stdout_was_closed = false;
bool g_stdout_failure_said = false;

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// True when standard output is a pipe or socket whose reader has gone.
bool ReaderGone() {
  pollfd p{STDOUT_FILENO, POLLOUT, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
}

}  // namespace

void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (IsOpen(fd)) continue;
    if (fd == STDOUT_FILENO) g_stdout_was_closed = true;
    // /dev/full refuses every write with ENOSPC: text written to a closed stream is noticed.
    const int stand_in = open(fd == 0 ? "/dev/null" : "/dev/full", fd == 0 ? O_RDONLY : O_WRONLY);
    // open takes the lowest free descriptor, normally fd itself, which must then stay open; only a
    // different number is copied over and closed.
    if (stand_in >= 0 && stand_in != fd) {
      dup2(stand_in, fd);
      close(stand_in);
    }
  }
}

int CheckStandardOutput(int status, const std::string& program_name) {
  // An earlier write may have failed while this flush succeeds; clearing errno keeps a stale
  // reason out of the message, which then says "a write failed".
  errno = 0;
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
  if (!failed) return status;
  const int error = errno;
  if (error == EPIPE || ReaderGone()) return status == 0 ? kClosedReaderStatus : status;
  const int failed_status = StandardOutputFailed(program_name, error);
  return status == 0 ? failed_status : status;
}

int StandardOutputFailed(const std::string& program_name, int error) {
  if (!g_stdout_failure_said) {
    g_stdout_failure_said = true;
    const std::string why = g_stdout_was_closed ? "it is closed"
                            : error != 0        ? std::strerror(error)
                                                : "a write failed";
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program_name.c_str(), why.c_str());
  }
  return kOutputFailedStatus;
}

}  // namespace host
