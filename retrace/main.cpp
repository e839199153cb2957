// retrace: the whole show, or the parts named, in one window (or headless, into one log,
// one folder of frames, one video). Each part plays on processes of its own, from a fresh
// PC and fresh program state, exactly as the part's own program shows it.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/options.h"
#include "host/run/run.h"
#include "host/run/standard_streams.h"
#include "host/player/play_window.h"
#include "host/player/play_program.h"
#include "host/player/session.h"
#include "host/run/time_span.h"
#include "retrace/headless_show.h"
#include "retrace/parts.h"

#ifndef RETRACE_VERSION
#define RETRACE_VERSION "unknown"
#endif

namespace {

constexpr int kUsage = 2;

std::string Usage() {
  std::string text =
      "usage: retrace [options] [PART...]\n"
      "Plays the show (curtain, facets, marbles, nebula, epilogue), or the parts named, in that\n"
      "order, in one window on an emulated VGA PC.\n"
      "\n"
      "  --list               list the parts, what each shows and its length\n"
      "  --start [PART@]SECONDS  start there (counted from the show's start, or the part's)\n"
      "  --keys [PART@]MS[,...]  press the space key at that time of each part (or of PART)\n";
  // The host's options but for those above, without its first lines.
  std::istringstream host(host::UsageText("retrace"));
  std::string line;
  bool skip_continuation = false;
  for (int n = 0; std::getline(host, line); ++n) {
    if (n < 3) continue;
    if (line.rfind("  --keys", 0) == 0 || line.rfind("  --start", 0) == 0) {
      skip_continuation = true;
      continue;
    }
    if (skip_continuation && line.rfind("                 ", 0) == 0) continue;
    skip_continuation = false;
    text += line + "\n";
  }
  return text;
}

// Options that take a value in the next argument.
bool TakesValue(std::string_view name) {
  for (const char* o : {"--frames", "--frame-log", "--record", "--record-scale", "--jobs", "--scale", "--start", "--duration",
                        "--data", "--keys"})
    if (name == o) return true;
  return false;
}

std::string Length(pc::Ticks t) {
  const long long s = (t + pc::kTicksPerSecond / 2) / pc::kTicksPerSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  host::GuardStandardStreams();
  std::vector<std::string> names;
  std::vector<std::string> host_args{argv[0]};
  std::map<std::string, std::vector<std::string>> part_keys;  // "" for every part
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      names.push_back(arg);
      continue;
    }
    const auto eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    std::string value;
    bool has_value = eq != std::string::npos;
    if (has_value) value = arg.substr(eq + 1);
    if (!has_value && TakesValue(name) && i + 1 < argc) {
      value = argv[++i];
      has_value = true;
    }
    if (name == "--keys" && has_value) {
      // Split into items for every part and items for one.
      std::size_t pos = 0;
      while (pos <= value.size()) {
        const auto comma = value.find(',', pos);
        const std::string item = value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        const auto at = item.find('@');
        if (at == std::string::npos) {
          part_keys[""].push_back(item);
        } else {
          if (!retrace::FindPart(item.substr(0, at))) {
            std::fprintf(stderr, "retrace: --keys %s: no part %s\n%s", value.c_str(), item.substr(0, at).c_str(),
                         Usage().c_str());
            return kUsage;
          }
          part_keys[item.substr(0, at)].push_back(item.substr(at + 1));
        }
        if (comma == std::string::npos) break;
        pos = comma + 1;
      }
      continue;
    }
    host_args.push_back(has_value ? name + "=" + value : arg);
  }
  // The key times are checked by the host's own rules.
  for (const auto& [part, items] : part_keys) {
    std::string joined;
    for (const std::string& item : items) joined += (joined.empty() ? "" : ",") + item;
    host_args.push_back("--keys=" + joined);
  }
  std::vector<const char*> cargs;
  for (const std::string& a : host_args) cargs.push_back(a.c_str());
  const host::ParseResult parsed = host::ParseOptions(static_cast<int>(cargs.size()), cargs.data());
  if (!parsed.options) {
    std::fprintf(stderr, "retrace: %s\n%s", parsed.error.c_str(), Usage().c_str());
    return kUsage;
  }
  const host::Options& options = *parsed.options;
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("retrace (Retrace) %s\n", RETRACE_VERSION);
    return 0;
  }
  if (options.serve_fd >= 0) {
    std::fprintf(stderr, "retrace: --serve is for the parts' programs\n");
    return kUsage;
  }

  if (names.empty())
    for (const retrace::PartInfo& p : retrace::ShowParts()) names.push_back(p.name);
  std::error_code ec;
  std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) here = std::filesystem::absolute(argv[0]).parent_path();
  std::vector<host::player::PartLaunch> parts;
  for (const std::string& name : names) {
    if (!retrace::FindPart(name)) {
      std::fprintf(stderr, "retrace: no part %s (the parts: curtain facets marbles nebula epilogue)\n", name.c_str());
      return kUsage;
    }
    host::player::PartLaunch launch{name, here / name, {}};
    // The parts find their data where the user says, else beside the player in a build's
    // show folder (an installed show has it in ../share/retrace, which they look in).
    if (!options.data_dir.empty())
      launch.args.push_back("--data=" + std::filesystem::absolute(options.data_dir).string());
    else if (std::filesystem::exists(here / "3dflag.tsl"))
      launch.args.push_back("--data=" + here.string());
    std::string keys;
    for (const char* which : {"", name.c_str()}) {
      if (const auto it = part_keys.find(which); it != part_keys.end())
        for (const std::string& item : it->second) keys += (keys.empty() ? "" : ",") + item;
    }
    if (!keys.empty()) launch.args.push_back("--keys=" + keys);
    if (access(launch.exe.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "retrace: the program of %s is missing: %s\n", name.c_str(), launch.exe.c_str());
      return kUsage;
    }
    parts.push_back(std::move(launch));
  }

  if (options.list) {
    host::player::Session session(parts);
    std::string error;
    if (!session.Open(&error)) {
      std::fprintf(stderr, "retrace: %s\n", error.c_str());
      return 1;
    }
    session.WaitForScouts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const auto length = session.PartLength(static_cast<int>(i));
      std::printf("%-9s %6s  %s\n", parts[i].name.c_str(), length ? Length(*length).c_str() : "?",
                  retrace::FindPart(parts[i].name)->what);
    }
    return 0;
  }

  retrace::ShowSpan span;
  if (!options.start.empty()) {
    const auto point = host::ParseStartPoint(options.start);
    if (point->part.empty()) {
      span.show_at = point->at;
    } else {
      bool found = false;
      for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == point->part) {
          span.part = static_cast<int>(i);
          span.at = point->at;
          found = true;
          break;
        }
      if (!found) {
        std::fprintf(stderr, "retrace: --start %s: %s is not played\n", options.start.c_str(), point->part.c_str());
        return kUsage;
      }
    }
  }
  if (!options.duration.empty()) span.duration = host::ParseSeconds(options.duration);

  if (options.headless) return retrace::PlayShowHeadless(parts, options, span);

  host::player::PlayRequest request;
  request.parts = parts;
  request.start_part = span.part;
  request.start_at = span.at;
  request.start_show = span.show_at;
  request.duration = span.duration;
  request.show_title = true;
  request.program_name = "retrace";
  host::player::ShowLogSink* show_log = nullptr;
  auto open_show_log = [&]() -> std::unique_ptr<host::Capture> {
    if (options.frame_log_path.empty()) return nullptr;
    auto log = std::make_unique<host::player::ShowLogSink>(options.frame_log_path);
    show_log = log.get();
    return log;
  };
  return host::RunWithCaptures(options, "retrace", open_show_log, [&](host::Captures& captures) {
    return host::player::PlayInWindow(request, options, captures, show_log);
  });
}
