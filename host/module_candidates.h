// Where a module the host opens at run time is looked for: beside the program (the show
// folder), then in ../lib/retrace/ from the program's folder (an installed layout). An
// environment variable (for tests and packagers, read only when the process is not
// privileged) names another file instead.
#pragma once

#include <cstdlib>
#include <filesystem>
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

}  // namespace host
