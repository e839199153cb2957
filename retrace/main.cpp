// retrace: the whole show, or the parts named, in one window (or headless, into one log,
// one folder of frames, one video). Each part plays on processes of its own, from a fresh
// PC and fresh program state, exactly as the part's own program shows it.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/exit_status.h"
#include "host/run/platform.h"
#include "host/run/play_program.h"
#include "host/player/play_window.h"
#include "host/player/session.h"
#include "host/options/options.h"
#include "host/run/run.h"
#include "host/run/run_setup.h"
#include "host/run/standard_streams.h"
#include "host/base/time_span.h"
#include "host/run/usage.h"
#include "parts/show_parts.h"
#include "retrace/headless_show.h"

#ifndef RETRACE_VERSION
// The build may define this; a definition has to be a string literal, since --version prints it
// with %s.
#define RETRACE_VERSION "unknown"
#endif

namespace {

constexpr int kUsage = host::kUsageStatus;

std::string PartNames() {
  std::string names;
  for (const parts::Part& p : parts::kShow) {
    if (!names.empty()) names += ' ';
    names += p.name;
  }
  return names;
}

std::string Usage() {
  return "usage: retrace [options] [PART...]\n"
         "Plays the show, or the parts named in the order named, in one window on an emulated VGA PC.\n"
         "The parts: " + PartNames() + " (--list says what each shows).\n"
         "\n" +
         host::OptionsHelp(true) + host::UsageNotes(true);
}

int UsageError(const std::string& message) { return host::UsageError("retrace", message); }

// An empty list gives an empty string, which PartArguments takes as nothing to hand on. Items are
// joined unescaped; the ones from SplitKeys were cut at the commas, so they hold none themselves.
std::string Joined(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) {
    if (!joined.empty()) joined += ',';
    joined += item;
  }
  return joined;
}

// The key times of --keys [PART@]MS[,...], by part ("" for every part).
using KeysByPart = std::map<std::string, std::vector<std::string>>;
// Adds to what `keys` already holds, so several --keys options pile up in the order given. With a
// part P, "100,P@200,300" leaves 100 and 300 under "" and 200 under P. Only the part's name is
// checked here, not the time after the @. On an unknown part it returns false with `error` set,
// and the items before it stay in the map.
bool SplitKeys(const std::string& value, KeysByPart* keys, std::string* error) {
  std::size_t pos = 0;
  // The bound is <= so that an empty item at the end is still taken: "100," gives "100" and then
  // "" at pos 4, the value's size. An empty value likewise gives one empty item. These go on to
  // the host's check of the times instead of vanishing here.
  while (pos <= value.size()) {
    const auto comma = value.find(',', pos);
    const std::string item = value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    const auto at = item.find('@');
    if (at == std::string::npos) {
      (*keys)[""].push_back(item);
    } else if (!parts::FindPart(item.substr(0, at))) {
      *error = "--keys " + value + ": no part " + item.substr(0, at);
      return false;
    } else {
      (*keys)[item.substr(0, at)].push_back(item.substr(at + 1));
    }
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return true;
}

// Whether `folder` is a build's show folder: it holds a data file of a part.
bool HoldsShowData(const std::filesystem::path& folder) {
  // One file of one part is enough; a folder holding only some of the data counts too.
  for (const parts::Part& p : parts::kShow)
    for (const std::string_view file : p.data)
      if (std::filesystem::exists(folder / file)) return true;
  return false;
}

// What the player hands on to every process of part `name`, by the option table.
std::vector<std::string> PartArguments(const std::string& name, const host::Options& options, const KeysByPart& keys,
                                       const std::filesystem::path& here) {
  std::vector<std::string> args;
  for (const host::OptionEntry& entry : host::OptionTable()) {
    if (!entry.handed_to_parts) continue;
    std::string value;
    // The user's folder is made absolute so that it means the same whatever folder the part's
    // process works in. If neither case holds, the value stays empty and the part gets no --data
    // at all.
    if (entry.name == "--data") {
      // The parts find their data where the user says, else beside the player in a build's
      // show folder (an installed show has it in ../share/retrace, which they look in).
      if (!options.data_dir.empty())
        value = std::filesystem::absolute(options.data_dir).string();
      else if (HoldsShowData(here))
        value = here.string();
    } else if (entry.name == "--keys") {
      // The times meant for every part come first, then the part's own, without sorting: 100 and
      // 300 for all with 200 for this part give "100,300,200".
      std::vector<std::string> items;
      for (const std::string& which : {std::string(), name})
        if (const auto it = keys.find(which); it != keys.end()) items.insert(items.end(), it->second.begin(), it->second.end());
      value = Joined(items);
    } else if (const auto given = entry.given(options)) {
      value = *given;
    }
    // Name and value travel as one argument, such as "--keys=100,300,200". An option with an empty
    // value is left out.
    if (!value.empty()) args.push_back(std::string(entry.name).append("=").append(value));
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  host::GuardStandardStreams();
  const host::ReadArguments read = host::ReadCommandLine(argc, argv, true);
  if (!read.error.empty()) return UsageError(read.error);
  // --keys may name a part; the times themselves are checked by the host's own rules.
  KeysByPart part_keys;
  // Every option but --keys passes through untouched. The --keys values are split by part first,
  // because the part names in them are dealt with here.
  std::vector<host::GivenOption> given;
  for (const host::GivenOption& option : read.options) {
    if (option.entry->name != "--keys") {
      given.push_back(option);
      continue;
    }
    std::string error;
    if (!SplitKeys(option.value, &part_keys, &error)) return UsageError(error);
  }
  // Each part's list goes back in as a --keys of its own with the names stripped, so TakeOptions
  // sees bare times. This is for the check: PartArguments builds what a part receives from
  // `part_keys`, not from `options`.
  for (const auto& [part, items] : part_keys) given.push_back({host::FindOption("--keys"), Joined(items)});
  host::Options options;
  // All options are taken before --help and --version are answered, so a wrong option is an error
  // even beside them.
  if (const std::string error = host::TakeOptions(given, &options); !error.empty()) return UsageError(error);
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return host::CheckStandardOutput(host::kSuccessStatus, "retrace");
  }
  if (options.version) {
    std::printf("retrace (Retrace) %s\n", RETRACE_VERSION);
    return host::CheckStandardOutput(host::kSuccessStatus, "retrace");
  }
  if (options.serve_fd >= 0) {
    std::fprintf(stderr, "retrace: --serve is for the parts' programs\n");
    return kUsage;
  }
  // The outputs' folders and the recording's name, before any part runs to find them wrong.
  if (const std::string error = host::CheckPlatformOptions(options); !error.empty()) {
    std::fprintf(stderr, "retrace: %s\n", error.c_str());
    return kUsage;
  }

  // The order given is kept and a name given twice stays twice, so that part is played, and its
  // length counted, both times.
  std::vector<std::string> names = read.plain;
  if (names.empty())
    for (const parts::Part& p : parts::kShow) names.emplace_back(p.name);
  std::error_code ec;
  // The parts' programs are looked for in the folder of the running program, with argv[0] as the
  // fallback when the link can't be read.
  std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) here = std::filesystem::absolute(argv[0]).parent_path();
  std::vector<host::player::PartLaunch> parts;
  // Runs in step with `parts`: listed[i] is the table entry of parts[i]. --list and --start use
  // one index for both, so an entry must be added to both or to neither.
  std::vector<const parts::Part*> listed;
  for (const std::string& name : names) {
    const parts::Part* part = parts::FindPart(name);
    if (!part) {
      std::fprintf(stderr, "retrace: no part %s (the parts: %s)\n", name.c_str(), PartNames().c_str());
      return kUsage;
    }
    host::player::PartLaunch launch{name, here / name, PartArguments(name, options, part_keys, here)};
    // Checked for every part before one is started, so a missing program ends the run here and not
    // in the middle of the show.
    if (access(launch.exe.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "retrace: the program of %s is missing: %s\n", name.c_str(), launch.exe.c_str());
      return kUsage;
    }
    parts.push_back(std::move(launch));
    listed.push_back(part);
  }

  if (options.list) {
    host::player::Session session(parts);
    std::string error;
    if (!session.Open(&error)) {
      std::fprintf(stderr, "retrace: %s\n", error.c_str());
      return host::kFailureStatus;
    }
    // The lengths printed below are asked for only after this wait; a part that still has none is
    // shown with "?".
    session.WaitForScouts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const auto length = session.PartLength(static_cast<int>(i));
      std::printf("%-9s %6s  %s\n", parts[i].name.c_str(), length ? host::TimeText(*length, 0, host::Rounding::kNearest).c_str() : "?",
                  std::string(listed[i]->shows).c_str());
    }
    return host::CheckStandardOutput(host::kSuccessStatus, "retrace");
  }

  // A start past the end of what is played would show nothing.
  retrace::ShowSpan span;
  if (!options.start.empty()) {
    const auto point = host::ParseStartPoint(options.start);
    if (point->part.empty()) {
      // The time counts from the start of what is played, not of the full show. With two parts of
      // 60 and 30 seconds, a start at 89 seconds is accepted and one at 90 is refused, as nothing
      // is left to show there.
      pc::Ticks show_length = 0;
      for (const parts::Part* p : listed) show_length += host::PartLength(*p);
      if (point->at >= show_length) {
        std::fprintf(stderr, "retrace: --start %s: the show is %s long\n", options.start.c_str(),
                     host::LengthText(show_length).c_str());
        return kUsage;
      }
      span.show_at = point->at;
    } else {
      bool found = false;
      // Stops at the first match, so for a part named twice the start falls in its first playing.
      for (std::size_t i = 0; i < parts.size() && !found; ++i) {
        if (parts[i].name != point->part) continue;
        found = true;
        const pc::Ticks length = host::PartLength(*listed[i]);
        if (point->at >= length) {
          std::fprintf(stderr, "retrace: --start %s: %s is %s long\n", options.start.c_str(), point->part.c_str(),
                       host::LengthText(length).c_str());
          return kUsage;
        }
        // An index into the parts being played, not into the table of the whole show; `at` counts
        // from that part's own start.
        span.part = static_cast<int>(i);
        span.at = point->at;
      }
      if (!found) {
        std::fprintf(stderr, "retrace: --start %s: %s is not played\n", options.start.c_str(), point->part.c_str());
        return kUsage;
      }
    }
  }
  if (!options.duration.empty()) span.duration = host::ParseTime(options.duration);

  if (options.headless) return retrace::PlayShowHeadless(parts, options, span);

  host::player::PlayRequest request;
  request.parts = parts;
  request.start_part = span.part;
  request.start_at = span.at;
  request.start_show = span.show_at;
  request.duration = span.duration;
  request.show_title = true;
  request.program_name = "retrace";
  // Borrowed: the log belongs to the capture that open_show_log returns, and this pointer is valid
  // only as long as that capture lives. It stays null when no frame log is asked for.
  host::player::ShowLogSink* show_log = nullptr;
  auto open_show_log = [&]() -> std::unique_ptr<host::Capture> {
    if (options.frame_log_path.empty()) return nullptr;
    auto log = std::make_unique<host::player::ShowLogSink>(options.frame_log_path);
    show_log = log.get();
    return log;
  };
  // The playing function captures by reference and reads `show_log` when it is called, so
  // open_show_log has to have run by then for the player to get the log.
  return host::RunWithCaptures(options, "retrace", open_show_log, [&](host::Captures& captures) {
    return host::player::PlayInWindow(request, options, captures, show_log);
  });
}
