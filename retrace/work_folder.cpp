/*
 * Makes a uniquely named folder and holds a flock on a file inside it. The kernel drops that lock
 * when its holder dies, so a lock that can be taken marks a folder left behind.
 */
#include "retrace/work_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "host/capture/sink_error.h"

namespace retrace {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWorkPrefix = ".retrace-work-";

// Work folders whose lock nobody holds: their player is gone.
void RemoveAbandoned(const fs::path& parent) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(parent, ec)) {
    if (!entry.path().filename().string().starts_with(kWorkPrefix) || !entry.is_directory(ec)) continue;
    const int fd = open((entry.path() / "lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A folder without a lock file that opens is left alone.
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove_all(entry.path(), ec);
    close(fd);
  }
}

}  // namespace

WorkFolder::WorkFolder(const fs::path& parent) {
  RemoveAbandoned(parent);
  std::string pattern = (parent / (std::string(kWorkPrefix) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw host::SinkError("cannot make a work folder in " + parent.string() + ": " + std::strerror(errno));
  path_ = pattern;
  // O_CLOEXEC keeps programs started from here from inheriting the lock and holding it after the
  // player is gone.
  lock_ = open((path_ / "lock").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (lock_ < 0 || flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    // A constructor that throws gets no destructor call, so it cleans up itself.
    Remove();
    throw host::SinkError("cannot lock the work folder in " + parent.string());
  }
}

WorkFolder::~WorkFolder() { Remove(); }

void WorkFolder::Remove() {
  std::error_code ec;
  // Deleted while the lock is still held, so no other player takes the folder for abandoned
  // meanwhile.
  fs::remove_all(path_, ec);
  if (lock_ >= 0) close(lock_);
  lock_ = -1;
}

}  // namespace retrace
