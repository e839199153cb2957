#include "retrace/headless_show.h"

#include "host/capture/join_recordings.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/player/show_log.h"
#include "host/capture/sink_error.h"

namespace retrace {

namespace fs = std::filesystem;
using host::player::PartLaunch;

namespace {

struct PartRun {
  const PartLaunch* launch = nullptr;
  bool runs = false;
  pc::Ticks start = 0;
  std::optional<pc::Ticks> duration;
  pid_t pid = -1;
  int status = 0;
  fs::path log, out, err, frames, video;
  std::int64_t frames_logged = 0;
  std::int64_t last_retrace = -1;
};

std::string Seconds(pc::Ticks t) {
  // Exact in microseconds and rounded up, as the parts parse them back.
  const std::int64_t us = (t * 1'000'000 + pc::kTicksPerSecond - 1) / pc::kTicksPerSecond;
  char text[40];
  std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(us / 1'000'000),
                static_cast<long long>(us % 1'000'000));
  return text;
}

pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (o >= 0) dup2(o, STDOUT_FILENO);
  if (e >= 0) dup2(e, STDERR_FILENO);
  execv(argv[0], argv.data());
  _exit(127);
}

void CopyOut(const fs::path& file, std::FILE* to) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  std::fwrite(s.data(), 1, s.size(), to);
}

// Frames and last retrace of a part's own log.
void ReadLogTail(PartRun& run) {
  std::ifstream in(run.log);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    long long frame = 0, retrace = 0;
    if (std::sscanf(line.c_str(), "%lld\t%lld", &frame, &retrace) == 2) {
      ++run.frames_logged;
      run.last_retrace = retrace;
    }
  }
}

// A temporary folder removed with everything in it.
struct TempFolder {
  fs::path path;
  explicit TempFolder(const fs::path& parent) {
    std::string pattern = (parent / ".retrace-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw host::SinkError("cannot make a folder in " + parent.string());
    path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

int PlayShowHeadless(const std::vector<PartLaunch>& parts, const host::Options& options, const ShowSpan& span) {
  std::vector<PartRun> runs(parts.size());
  // The parts' own lengths: the show's time line and frame numbers are those of the
  // unbroken show, whatever part of it is played.
  std::vector<std::int64_t> full_frames(parts.size()), full_retraces(parts.size());
  const bool whole = span.part == 0 && span.at == 0 && !span.show_at && !span.duration;
  if (!whole) {
    host::player::Session lengths(parts);
    std::string error;
    if (!lengths.Open(&error)) {
      std::fprintf(stderr, "retrace: %s\n", error.c_str());
      return 2;
    }
    lengths.WaitForScouts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      full_frames[i] = *lengths.PartFrames(static_cast<int>(i));
      full_retraces[i] = *lengths.PartLength(static_cast<int>(i)) / pc::kTicksPerFrame;
    }
    int part = span.part;
    pc::Ticks at = span.at;
    if (span.show_at) {
      at = *span.show_at;
      part = 0;
      while (part + 1 < static_cast<int>(parts.size()) && at >= full_retraces[part] * pc::kTicksPerFrame) {
        at -= full_retraces[part] * pc::kTicksPerFrame;
        ++part;
      }
    }
    std::optional<pc::Ticks> left = span.duration;
    for (int i = part; i < static_cast<int>(parts.size()); ++i) {
      const pc::Ticks length = full_retraces[i] * pc::kTicksPerFrame;
      const pc::Ticks from = i == part ? at : 0;
      if (left && *left <= 0) break;
      runs[i].runs = from < length || i == part;
      runs[i].start = from;
      if (left) {
        runs[i].duration = *left;
        *left -= std::max<pc::Ticks>(0, length - from);
      }
    }
  } else {
    for (PartRun& r : runs) r.runs = true;
  }

  const fs::path work_parent = options.frames_dir.empty() ? fs::temp_directory_path() : fs::path(options.frames_dir);
  std::error_code ec;
  if (!options.frames_dir.empty()) fs::create_directories(options.frames_dir, ec);
  int status = 0;
  try {
    TempFolder work(work_parent);
    std::string video_ext;
    if (!options.record_path.empty()) video_ext = fs::path(options.record_path).extension().string();
    if (!options.record_path.empty() && video_ext != ".mp4" && video_ext != ".mkv") {
      std::fprintf(stderr, "retrace: --record makes .mp4 or .mkv files: %s\n", options.record_path.c_str());
      return 2;
    }
    // Every part at once, each on a process of its own.
    for (std::size_t i = 0; i < parts.size(); ++i) {
      PartRun& r = runs[i];
      r.launch = &parts[i];
      if (!r.runs) continue;
      const std::string& name = parts[i].name;
      r.log = work.path / (name + ".log");
      r.out = work.path / (name + ".out");
      r.err = work.path / (name + ".err");
      std::vector<std::string> args{parts[i].exe.string(), "--headless", "--frame-log", r.log.string()};
      args.insert(args.end(), parts[i].args.begin(), parts[i].args.end());
      if (r.start > 0) args.push_back("--start=" + Seconds(r.start));
      if (r.duration) args.push_back("--duration=" + Seconds(*r.duration));
      if (!options.frames_dir.empty()) {
        r.frames = work.path / (name + "-frames");
        args.insert(args.end(), {"--frames", r.frames.string()});
      }
      if (!video_ext.empty()) {
        r.video = work.path / (name + video_ext);
        args.insert(args.end(), {"--record", r.video.string(), "--record-scale", std::to_string(options.record_scale)});
        if (!options.record_quality.empty()) args.push_back("--record-quality=" + options.record_quality);
      }
      r.pid = Spawn(args, r.out, r.err);
      if (r.pid < 0) throw host::SinkError("cannot start " + name);
    }
    // Ctrl-C reaches the parts (they finish their captures and end with 130); the joining
    // goes on with what they left, and the temporary folder goes.
    std::signal(SIGINT, SIG_IGN);
    for (PartRun& r : runs) {
      if (!r.runs) continue;
      int wstatus = 0;
      while (waitpid(r.pid, &wstatus, 0) < 0 && errno == EINTR) {
      }
      r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
      CopyOut(r.out, stdout);
      std::fflush(stdout);
      CopyOut(r.err, stderr);
      if (r.status != 0 && status == 0) status = r.status;
      ReadLogTail(r);
    }
    if (whole) {
      for (std::size_t i = 0; i < runs.size(); ++i) {
        full_frames[i] = runs[i].frames_logged;
        full_retraces[i] = runs[i].last_retrace + 1;
      }
    }
    // The captures, joined in the show's order and counted from its start.
    std::int64_t frame_offset = 0, retrace_offset = 0;
    std::unique_ptr<host::player::ShowLogSink> log;
    if (!options.frame_log_path.empty()) log = std::make_unique<host::player::ShowLogSink>(options.frame_log_path);
    std::vector<host::video::RecordingPart> videos;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      PartRun& r = runs[i];
      if (r.runs) {
        if (log) log->AddPartLog(r.log.string(), frame_offset, retrace_offset, r.launch->name);
        if (!r.frames.empty() && fs::exists(r.frames)) {
          for (const auto& entry : fs::directory_iterator(r.frames)) {
            const std::string stem = entry.path().stem().string();
            char name[32];
            std::snprintf(name, sizeof name, "%06lld.png", std::atoll(stem.c_str()) + static_cast<long long>(frame_offset));
            fs::rename(entry.path(), fs::path(options.frames_dir) / name);
          }
        }
        if (!r.video.empty() && r.frames_logged > 0) videos.push_back({r.video.string(), r.launch->name});
      }
      frame_offset += full_frames[i];
      retrace_offset += full_retraces[i];
    }
    if (log) log->Finish();
    if (!options.record_path.empty()) host::video::JoinRecordings(videos, options.record_path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "retrace: %s\n", e.what());
    return status != 0 ? status : 3;
  }
  return status;
}

}  // namespace retrace
