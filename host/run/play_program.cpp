/*
 * Describes the program as a play request with a single part, this same executable, and hands it
 * to the player together with the captures. The start and length go into the request and not into
 * the part's arguments, which carry only keys and data.
 */
#include "host/run/play_program.h"

#include <filesystem>

#include "host/player/play_window.h"
#include "host/run/run_setup.h"

namespace host {

std::vector<std::string> PartArguments(const Options& options) {
  std::vector<std::string> args;
  if (!options.key_times_ms.empty()) {
    std::string keys = "--keys=";
    for (std::size_t i = 0; i < options.key_times_ms.size(); ++i) {
      if (i > 0) keys += ',';
      // Times of 500 and 1200 ms become the one argument --keys=500,1200.
      keys += std::to_string(options.key_times_ms[i]);
    }
    args.push_back(keys);
  }
  // An absolute path names the same folder whatever the current folder of the part's process.
  if (!options.data_dir.empty()) args.push_back("--data=" + std::filesystem::absolute(options.data_dir).string());
  return args;
}

int PlayProgramInWindow(int, char** argv, const std::string& program_name, const Options& options,
                        std::vector<std::unique_ptr<Capture>>& captures) {
  player::PlayRequest request;
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = argv[0];
  request.parts.push_back({program_name, self, PartArguments(options)});
  std::string error;
  const auto span = SpanOfOptions(options, program_name, &error);
  request.start_at = span ? span->start : 0;
  if (span) request.duration = span->length;
  request.program_name = program_name;
  return player::PlayInWindow(request, options, captures, nullptr);
}

}  // namespace host
