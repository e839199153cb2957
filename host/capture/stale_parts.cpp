#include "host/capture/stale_parts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".part";
constexpr std::size_t kDigits = 6;

}  // namespace

std::string TemporaryPartName(const fs::path& target, unsigned attempt) {
  static std::mutex mutex;
  static std::mt19937 random{std::random_device{}()};
  unsigned bits = 0;
  {
    std::lock_guard lock(mutex);
    bits = static_cast<unsigned>(random());
  }
  char name[32];
  std::snprintf(name, sizeof name, "-%06x.part", (bits ^ attempt) & 0xFFFFFFu);
  std::string hidden = ".";
  hidden.append(target.filename().string()).append(name);
  return (target.parent_path() / hidden).string();
}

bool IsTemporaryPartName(const std::string& name) {
  // "." NAME "-" six hex digits ".part", NAME not empty.
  if (name.size() < 1 + 1 + 1 + kDigits + kSuffix.size() || name.front() != '.' || !name.ends_with(kSuffix))
    return false;
  const std::size_t digits = name.size() - kSuffix.size() - kDigits;
  if (name[digits - 1] != '-') return false;
  for (std::size_t i = digits; i < digits + kDigits; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

void RemoveAbandonedParts(const fs::path& folder) {
#ifdef RETRACE_WEB
  // A page's file system is its instance's own, made afresh: no other run left anything in it.
  (void)folder;
  return;
#endif
  // A folder is looked through once a process: a run writing thousands of pictures
  // into one folder does not read it thousands of times.
  static std::mutex mutex;
  static std::set<fs::path> swept;
  const fs::path key = folder.empty() ? fs::path(".") : folder;
  {
    std::lock_guard lock(mutex);
    if (!swept.insert(key).second) return;
  }
  std::error_code ec;
  for (fs::directory_iterator it(key, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsTemporaryPartName(name)) continue;
    const int fd = open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st {};
    // The writer holds the lock from before the file has its name to after it has lost
    // it: a free lock on a file that still has the name is a writer that is gone.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat now {};
      // Still the same file under that name (not one made since by a new writer).
      if (lstat(it->path().c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
        unlink(it->path().c_str());
    }
    close(fd);
  }
}

}  // namespace host
