#include "retrace/headless_show.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <map>
#include <sstream>
#include <thread>

#include "host/capture/recording_budget.h"
#include "host/capture/recording_name.h"
#include "host/capture/sink_error.h"
#include "host/player/show_log.h"
#include "host/base/exit_status.h"
#include "host/run/run.h"
#include "host/base/stop_signals.h"
#include "host/base/time_span.h"
#include "retrace/part_processes.h"
#include "retrace/segment_log.h"
#include "retrace/show_captures.h"
#include "retrace/work_folder.h"

namespace retrace {

namespace fs = std::filesystem;
using host::player::PartLaunch;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kProgram = "retrace";
constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
// Stopped parts finish their captures within a second; one that does not is killed.
constexpr auto kStopGrace = std::chrono::seconds(20);
// The most memory the show's recording processes may take together.
constexpr std::int64_t kShowMemory = std::int64_t{2000} << 20;

std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// One process of the show: a part's length probe or one of its segments.
struct Job {
  int part = 0;
  const Segment* segment = nullptr;  // null: the probe
  fs::path log, out, err, frames, video;
  std::pair<std::int64_t, std::int64_t> covers{0, 0};  // retraces [from, to) of the part, for progress
  PartProcess process;
  bool started = false;
  bool reported = false;  // its messages were passed on
};

class HeadlessShow {
 public:
  HeadlessShow(const std::vector<PartLaunch>& parts, const host::Options& options, const ShowSpan& span)
      : parts_(parts), options_(options), span_(span) {}

  void OpenCaptures(host::Captures& captures) {
    if (!options_.frame_log_path.empty()) {
      auto log = std::make_unique<host::player::ShowLogSink>(options_.frame_log_path);
      log_ = log.get();
      captures.push_back(std::move(log));
    }
    if (!options_.frames_dir.empty()) {
      auto frames = std::make_unique<ShowFrames>(options_.frames_dir);
      frames_ = frames.get();
      captures.push_back(std::move(frames));
    }
    if (!options_.record_path.empty()) {
      auto video = std::make_unique<ShowRecording>(options_.record_path);
      video_ = video.get();
      captures.push_back(std::move(video));
    }
    // The segments' pictures are moved into the frames folder, so they are made beside it.
    work_ = std::make_unique<WorkFolder>(frames_ ? frames_->dir() : fs::temp_directory_path());
  }

  int Play() {
    // Each part's length first (the emulation alone takes a fraction of a second), so
    // that the show can be cut where its frames are.
    std::vector<std::unique_ptr<Job>> probes;
    for (std::size_t i = 0; i < parts_.size(); ++i) probes.push_back(MakeProbe(static_cast<int>(i)));
    int status = RunJobs(probes, static_cast<int>(probes.size()));
    if (status != 0 || host::StopSignal() != 0) return status;
    std::vector<PartLength> lengths;
    for (const auto& probe : probes) {
      const LogSummary s = ReadLogSummary(probe->log);
      lengths.push_back({s.frames, s.last_retrace + 1});
    }

    const int cores = options_.jobs > 0 ? options_.jobs : host::AvailableCores();
    const host::RecordingShare share = Share(cores);
    plan_ = PlanShow(lengths, span_, SegmentRetraces(ShowRetraces(lengths), share.processes));
    threads_ = share.threads;
    for (const Segment& s : plan_.segments) segments_.push_back(MakeSegment(s));
    status = RunJobs(segments_, share.processes);
    Assemble(status);
    return status;
  }

 private:
  // Processes at once and the encoder threads of each: one a core, as many as fit the
  // memory, and one more than the cores (it keeps them busy while another starts, writes
  // or ends its segment) unless --jobs says how many.
  host::RecordingShare Share(int cores) const {
    const int most = options_.jobs > 0 ? options_.jobs : cores + 1;
    if (options_.record_path.empty()) return {most, 1};
    const auto container = host::video::ContainerOfName(options_.record_path);
    const host::video::Quality quality = Quality(container.value_or(host::video::Container::kMp4));
    std::int64_t budget = kShowMemory;
    if (const std::int64_t free = host::AvailableMemory(); free > 0) budget = std::min(budget, free / 2);
    return host::ShareMachine(options_.record_scale, quality, cores, most, budget);
  }

  host::video::Quality Quality(host::video::Container container) const {
    const std::string& q = options_.record_quality;
    if (q == "fast") return host::video::Quality::kFast;
    if (q == "share") return host::video::Quality::kShare;
    if (q == "lossless") return host::video::Quality::kLossless;
    return container == host::video::Container::kMkv ? host::video::Quality::kLossless : host::video::Quality::kShare;
  }

  static std::int64_t ShowRetraces(const std::vector<PartLength>& lengths) {
    std::int64_t total = 0;
    for (const PartLength& l : lengths) total += l.retraces;
    return total;
  }

  std::vector<std::string> PartArgs(int part) const {
    std::vector<std::string> args{parts_[part].exe.string(), "--headless"};
    args.insert(args.end(), parts_[part].args.begin(), parts_[part].args.end());
    return args;
  }

  std::unique_ptr<Job> MakeProbe(int part) {
    auto job = std::make_unique<Job>();
    job->part = part;
    const fs::path base = work_->path() / (parts_[part].name + "-length");
    job->log = base.string() + ".log";
    job->out = base.string() + ".out";
    job->err = base.string() + ".err";
    return job;
  }

  std::unique_ptr<Job> MakeSegment(const Segment& s) {
    auto job = std::make_unique<Job>();
    job->part = s.part;
    job->segment = &s;
    const fs::path base = work_->path() / (parts_[s.part].name + "-" + std::to_string(segments_.size()));
    job->log = base.string() + ".log";
    job->out = base.string() + ".out";
    job->err = base.string() + ".err";
    if (frames_) job->frames = base.string() + "-frames";
    if (video_) job->video = base.string() + fs::path(options_.record_path).extension().string();
    const std::int64_t from = host::FirstRetraceFrom(s.start);
    job->covers = {from, from + s.retraces};
    return job;
  }

  std::vector<std::string> JobArgs(const Job& job) const {
    std::vector<std::string> args = PartArgs(job.part);
    args.insert(args.end(), {"--frame-log", job.log.string()});
    if (!job.segment) return args;
    const Segment& s = *job.segment;
    if (s.start > 0) args.push_back("--start=" + TimeArgument(s.start));
    if (s.duration) args.push_back("--duration=" + TimeArgument(*s.duration));
    if (!job.frames.empty()) args.insert(args.end(), {"--frames", job.frames.string()});
    if (!job.video.empty()) {
      args.insert(args.end(), {"--record", job.video.string(), "--record-scale", std::to_string(options_.record_scale),
                               "--jobs=" + std::to_string(threads_)});
      if (!options_.record_quality.empty()) args.push_back("--record-quality=" + options_.record_quality);
    }
    return args;
  }

  // Runs the jobs, `at_once` at a time, in order; a stop signal is passed on to those
  // running and starts no more; a job that fails stops the others. The status: 0, or
  // the first failure's.
  int RunJobs(std::vector<std::unique_ptr<Job>>& jobs, int at_once) {
    int status = 0;
    std::size_t next = 0;
    bool stopping = false;
    std::optional<Clock::time_point> stop_at;
    auto stop_all = [&](int signal) {
      stopping = true;
      stop_at = Clock::now();
      for (auto& j : jobs)
        if (j->started) j->process.Signal(signal);
    };
    for (;;) {
      if (!stopping && host::StopSignal() != 0) stop_all(host::StopSignal());
      int running = 0;
      for (auto& j : jobs) {
        if (!j->started || j->reported) continue;
        if (!j->process.Poll()) {
          ++running;
          continue;
        }
        const int s = *j->process.status();
        if (s != 0 && !stopping && host::StopSignal() == 0) {
          // A part failed: the show stops here, with its reason (and no other's: the
          // parts stopped after it, or failing with it, would only say it again).
          if (status == 0) status = s;
          failed_ = j.get();
          stop_all(SIGTERM);
        }
      }
      PassOnMessages(jobs);
      while (!stopping && next < jobs.size() && running < at_once) {
        Job& j = *jobs[next++];
        std::string error;
        if (!j.process.Start(JobArgs(j), j.out, j.err, &error)) {
          std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
          if (status == 0) status = host::kFailureStatus;
          stop_all(SIGTERM);
          break;
        }
        j.started = true;
        ++running;
      }
      if (running == 0 && (stopping || next >= jobs.size())) break;
      if (stop_at && Clock::now() - *stop_at > kStopGrace) {
        for (auto& j : jobs)
          if (j->started) j->process.Signal(SIGKILL);
      }
      ShowProgress(jobs);
      std::this_thread::sleep_for(kPollInterval);
    }
    EndProgress();
    PassOnMessages(jobs);
    return status;
  }

  // Each ended job's output, in the show's order, with the work folder's names replaced
  // by the user's. Every segment of a part plays it from its start, so it says again
  // what the segment before said: only what follows that is passed on. A length probe is
  // heard only when it fails (its segments say the same).
  void PassOnMessages(std::vector<std::unique_ptr<Job>>& jobs) {
    for (auto& j : jobs) {
      if (j->reported) continue;
      if (!j->started || !j->process.status()) return;  // in order: wait for this one
      j->reported = true;
      const bool failed = j->process.status() != 0;
      if (!j->segment && !failed) continue;
      std::string out = ReadWhole(j->out);
      std::string err = ReadWhole(j->err);
      if (failed_ && j.get() != failed_ && failed) err.clear();
      ReplaceAll(err, j->log.string(), options_.frame_log_path.empty() ? "the frame log" : options_.frame_log_path);
      ReplaceAll(err, j->video.string(), options_.record_path);
      ReplaceAll(err, j->frames.string(), options_.frames_dir);
      Said& said = said_[j->part];
      Say(said.out, out, stdout);
      Say(said.err, err, stderr);
    }
  }

  // Passes on what `text` says after `said`, which it repeats (or all of it), and
  // remembers it as said.
  void Say(std::string& said, const std::string& text, std::FILE* to) {
    const std::size_t from = text.starts_with(said) ? said.size() : 0;
    if (from < text.size()) {
      EndProgress();
      std::fwrite(text.data() + from, 1, text.size() - from, to);
      std::fflush(to);
    }
    said = text;
  }

  // One line on a terminal: how much of the show is recorded and the time left.
  void ShowProgress(const std::vector<std::unique_ptr<Job>>& jobs) {
    if (!isatty(STDERR_FILENO) || plan_.retraces <= 0 || jobs.empty() || !jobs.front()->segment) return;
    const auto now = Clock::now();
    if (!started_) started_ = now;
    if (now - last_progress_ < kProgressInterval) return;
    last_progress_ = now;
    std::int64_t done = 0;
    for (const auto& j : jobs) {
      if (!j->started) continue;
      const auto [from, to] = j->covers;
      if (j->process.status()) {
        done += to - from;
      } else if (const std::int64_t last = LastLoggedRetrace(j->log); last >= from) {
        done += std::min(last + 1, to) - from;
      }
    }
    const double share = static_cast<double>(done) / static_cast<double>(plan_.retraces);
    const double spent = std::chrono::duration<double>(now - *started_).count();
    const long left = share > 0.01 ? static_cast<long>(spent * (1 - share) / share + 0.5) : -1;
    if (left >= 0)
      std::fprintf(stderr, "\r%s: %3.0f%% of the show, %s left  ", kProgram, 100 * share,
                   host::FormatTime(static_cast<std::int64_t>(left) * 1'000'000, 0).c_str());
    else
      std::fprintf(stderr, "\r%s: %3.0f%% of the show  ", kProgram, 100 * share);
    std::fflush(stderr);
    progress_shown_ = true;
  }

  void EndProgress() {
    if (progress_shown_) std::fputc('\n', stderr);
    progress_shown_ = false;
  }

  // Gives the captures the show as it was played: every segment up to the first that did
  // not end by itself, and that one's frames too (a stopped part finishes its captures
  // with what it showed), so that the log, the frames and the video hold the same frames.
  void Assemble(int status) {
    std::vector<std::int64_t> chapter_first(parts_.size(), -1);  // retrace of each part's first recorded frame
    for (const auto& j : segments_) {
      // One stopped before it began (a stop right after its start) showed nothing.
      std::error_code ec;
      if (!j->started || !fs::exists(j->log, ec)) break;
      const LogSummary s = ReadLogSummary(j->log);
      const int part = j->part;
      if (log_) log_->AddPartLog(j->log.string(), plan_.frame_offset[part], plan_.retrace_offset[part], parts_[part].name);
      if (frames_) frames_->AddSegment(j->frames, plan_.frame_offset[part]);
      if (video_) {
        if (s.frames > 0 && !fs::exists(j->video, ec)) {
          video_->Drop();  // its recording failed, as its message said
        } else if (s.frames > 0) {
          host::video::RecordingPart piece(j->video.string(), parts_[part].name);
          piece.name = options_.record_path + " (" + parts_[part].name + " from " +
                       host::TimeText(j->segment->start, 1) + ")";
          if (chapter_first[part] < 0) {
            chapter_first[part] = s.first_retrace;
          } else {
            piece.new_chapter = false;
            piece.at = s.first_retrace - chapter_first[part];
          }
          video_->AddSegment(std::move(piece), s.frames, plan_.retrace_offset[part] + s.first_retrace,
                             plan_.retrace_offset[part] + s.last_retrace);
        }
      }
      if (j->process.status() != 0) break;
    }
    if (video_ && status != 0 && host::StopSignal() == 0) video_->Drop();
  }

  const std::vector<PartLaunch>& parts_;
  const host::Options& options_;
  ShowSpan span_;
  host::player::ShowLogSink* log_ = nullptr;
  ShowFrames* frames_ = nullptr;
  ShowRecording* video_ = nullptr;
  std::unique_ptr<WorkFolder> work_;
  ShowPlan plan_;
  int threads_ = 1;
  std::vector<std::unique_ptr<Job>> segments_;
  const Job* failed_ = nullptr;  // the first job that failed
  struct Said {
    std::string out, err;
  };
  std::map<int, Said> said_;  // by part: what its last segment said
  std::optional<Clock::time_point> started_;
  Clock::time_point last_progress_{};
  bool progress_shown_ = false;
};

}  // namespace

int PlayShowHeadless(const std::vector<PartLaunch>& parts, const host::Options& options, const ShowSpan& span) {
  if (!options.record_path.empty() && !host::video::ContainerOfName(options.record_path)) {
    std::fprintf(stderr, "%s: --record makes .mp4 or .mkv files: %s\n", kProgram, options.record_path.c_str());
    return host::kUsageStatus;
  }
  HeadlessShow show(parts, options, span);
  return host::RunWithOwnCaptures(
      kProgram, [&](host::Captures& captures) { show.OpenCaptures(captures); }, [&](host::Captures&) { return show.Play(); });
}

}  // namespace retrace
