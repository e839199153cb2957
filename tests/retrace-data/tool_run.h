// Running the tool as people run it, for the whole-tool tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace tool_run {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::RunResult;
using test_support::ShowPath;
using test_support::TempDir;
using test_support::WriteFile;

inline RunResult Tool(const std::vector<std::string>& args, const fs::path& workdir) {
  return RunProgram(RETRACE_DATA_TOOL, args, workdir);
}

}  // namespace tool_run
