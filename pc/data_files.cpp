#include "pc/data_files.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>

namespace pc {

namespace {

// The runtime's search path, as a DOS PATH would be: set once by the host.
DataSearch g_search;
std::set<std::string> g_reported;

template <class Open>
auto OpenSearching(const char* name, Open open) -> decltype(open("")) {
  const std::string file = name ? name : "";
  if (file.empty() || file.find('/') != std::string::npos || g_search.folders.empty()) return open(file.c_str());
  for (const std::filesystem::path& folder : g_search.folders) {
    const std::string path = (folder / file).string();
    // A name that is there (a file, a folder, a broken link) is opened, and fails as before.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;
    return open(path.c_str());
  }
  if (g_reported.insert(file).second) {
    std::string where;
    for (const auto& folder : g_search.folders) {
      std::error_code ec;
      const auto shown = std::filesystem::weakly_canonical(folder, ec);
      where += (where.empty() ? "" : ", ") + (ec ? folder : shown).string();
    }
    std::fprintf(stderr, "%s: data file %s not found in %s\n",
                 g_search.program.empty() ? "retrace" : g_search.program.c_str(), file.c_str(), where.c_str());
  }
  errno = ENOENT;
  return open("");
}

}  // namespace

void SetDataSearch(DataSearch search) {
  g_search = std::move(search);
  g_reported.clear();
}

std::FILE* OpenDataFile(const char* name, const char* mode) {
  return OpenSearching(name, [mode](const char* path) -> std::FILE* {
    if (*path == '\0') return nullptr;
    return std::fopen(path, mode);
  });
}

int OpenDataFd(const char* name, int flags) {
  return OpenSearching(name, [flags](const char* path) -> int {
    if (*path == '\0') {
      errno = ENOENT;
      return -1;
    }
    return open(path, flags);
  });
}

}  // namespace pc
