#include "retrace/part_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace retrace {

namespace {

int ExitStatus(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus); }

}  // namespace

bool PartProcess::Start(const std::vector<std::string>& args, const std::filesystem::path& out,
                        const std::filesystem::path& err, std::string* error) {
  if (running()) {
    *error = "a part's process is started twice";
    return false;
  }
  // Everything the child needs is made before the fork: it only calls what is safe there.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out_fd < 0 || err_fd < 0) {
    *error = std::string("cannot make a file for a part's messages: ") + std::strerror(errno);
    if (out_fd >= 0) close(out_fd);
    if (err_fd >= 0) close(err_fd);
    return false;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Ends with the player, however the player ends; a player already gone means now.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(128 + SIGKILL);
    // The signals the player watches reach the part as the default, whatever the player
    // had set; the stop signals blocked until the part's run takes them (a stop sent to
    // the player's group while a part starts, or once it has finished its captures, is
    // held for it, never the default action's).
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) signal(s, SIG_DFL);
    sigset_t stops;
    sigemptyset(&stops);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stops, s);
    sigprocmask(SIG_SETMASK, &stops, nullptr);
    const int null_in = open("/dev/null", O_RDONLY);
    if (null_in >= 0) dup2(null_in, STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  const int fork_errno = errno;
  close(out_fd);
  close(err_fd);
  if (pid < 0) {
    *error = std::string("cannot start a part: ") + std::strerror(fork_errno);
    return false;
  }
  pid_ = pid;
  status_.reset();
  killed_by_ = 0;
  return true;
}

PartProcess::~PartProcess() {
  if (!running()) return;
  kill(pid_, SIGKILL);
  int wstatus = 0;
  while (waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
  }
}

bool PartProcess::Poll() {
  if (pid_ <= 0) return false;
  if (status_) return true;
  int wstatus = 0;
  const pid_t r = waitpid(pid_, &wstatus, WNOHANG);
  if (r == pid_) {
    status_ = ExitStatus(wstatus);
    killed_by_ = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  } else if (r < 0 && errno == ECHILD) {
    status_ = 128 + SIGKILL;  // reaped elsewhere: gone
    killed_by_ = SIGKILL;
  }
  return status_.has_value();
}

void PartProcess::Signal(int signal) const {
  if (running()) kill(pid_, signal);
}

}  // namespace retrace
