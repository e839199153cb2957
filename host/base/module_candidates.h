// Modules the host opens at run time (the video and the window module): where they are
// looked for, and how one is opened. A module is looked for beside the program (the show
// folder), then in ../lib/retrace/ from the program's folder (an installed layout); an
// environment variable (for tests and packagers, read only when the process is not
// privileged) names another file instead.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace host {

inline std::vector<std::filesystem::path> ModuleCandidates(const char* module_name, const char* override_variable) {
  if (const char* chosen = secure_getenv(override_variable); chosen && *chosen) return {chosen};
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {module_name};
  const std::filesystem::path dir = exe.parent_path();
  return {dir / module_name, dir / ".." / "lib" / "retrace" / module_name};
}

// Opens the first of the module's candidates that exists and returns its entry point
// `entry_name`; null with the reason in `error` (missing, unloadable for want of `needs`,
// or another version's). `what` names the module in messages ("the video module"). The
// module stays loaded for the life of the process: what it made may live until exit.
inline void* OpenModule(const char* module_name, const char* override_variable, const char* entry_name,
                        const std::string& what, const std::string& needs, std::string* error) {
  const auto candidates = ModuleCandidates(module_name, override_variable);
  for (const auto& path : candidates) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
      *error = "cannot load " + what + " " + path.string() + " (it needs " + needs + "): " + dlerror();
      return nullptr;
    }
    void* entry = dlsym(handle, entry_name);
    if (!entry) *error = path.string() + " is not this version's " + what.substr(what.find(' ') + 1);
    return entry;
  }
  *error = what + " " + module_name + " is missing (looked for " + candidates.front().string() +
           (candidates.size() > 1 ? " and " + candidates.back().string() : std::string()) + ")";
  return nullptr;
}

}  // namespace host
