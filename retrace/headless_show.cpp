#include "retrace/headless_show.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <map>
#include <set>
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
// Stopped parts finish their captures at once (one stopped by SIGSTOP is continued to
// do so); one that has not within this time hangs, and is killed.
constexpr auto kStopGrace = std::chrono::seconds(3);
// A part that played on without a data file it could not use (it said which).
constexpr int kBadDataStatus = host::kBadDataStatus;
// A part's process that died twice.
constexpr int kDiedStatus = host::kPartDiedTwiceStatus;
// A part's capture that failed (it says why).
constexpr int kCaptureFailed = host::kCaptureFailedStatus;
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
  int deaths = 0;         // times its process died unasked
  std::optional<Clock::time_point> signalled_at;  // when the show stopped it
  bool lost = false;      // died twice: the show ends before it
};

// A run that ended as runs end: by itself, with a failure it reported, or bad data.
bool EndedAsRunsEnd(int status) { return status == 0 || status == kBadDataStatus; }

// How a process that ended unasked died, in words; "" when it ended as a run ends (by
// itself or with a failure it reported). A stop signal sent to it alone (the player
// was not stopped) ends it as if it had died.
std::string HowItDied(const PartProcess& process) {
  auto named = [](const char* how, int signal) {
    const char* name = strsignal(signal);
    return std::string(how) + " by signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : "");
  };
  if (process.killed_by() != 0) return named("was killed", process.killed_by());
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    if (process.status() == 128 + signal) return named("was stopped", signal);
  return {};
}

// The show's work files are in `folder`: true when its file system has no room left.
bool FolderIsFull(const fs::path& folder) {
  struct statvfs st {};
  if (statvfs(folder.c_str(), &st) != 0) return false;
  return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize < (std::uint64_t{1} << 20) ||
         (st.f_files > 0 && st.f_favail == 0);
}

// Removes the work folder on the run's ending path, after every capture that reads it
// (it is the last capture), while the stop signals are still caught: however many come,
// none ends the player before its folder is gone.
class WorkFolderCapture final : public host::Capture {
 public:
  explicit WorkFolderCapture(const fs::path& parent)
      : folder_(std::make_unique<WorkFolder>(parent)), parent_(parent) {}
  void OnFrame(const pc::Frame&) override {}
  void Finish() override { folder_.reset(); }
  const fs::path& path() const { return folder_->path(); }
  const fs::path& parent() const { return parent_; }

 private:
  std::unique_ptr<WorkFolder> folder_;
  fs::path parent_;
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
      const auto container = host::video::ContainerOfName(options_.record_path);
      auto video = std::make_unique<ShowRecording>(options_.record_path, Quality(*container), options_.record_scale);
      video_ = video.get();
      captures.push_back(std::move(video));
    }
    // The segments' pictures are moved into the frames folder, so they are made beside it.
    auto work = std::make_unique<WorkFolderCapture>(frames_ ? frames_->dir() : fs::temp_directory_path());
    work_ = work.get();
    captures.push_back(std::move(work));
  }

  int Play() {
    // Each part's length first (the emulation alone takes a fraction of a second), so
    // that the show can be cut where its frames are.
    std::vector<std::unique_ptr<Job>> probes;
    for (std::size_t i = 0; i < parts_.size(); ++i) probes.push_back(MakeProbe(static_cast<int>(i)));
    int status = RunJobs(probes, static_cast<int>(probes.size()));
    if (!EndedAsRunsEnd(status) || host::StopSignal() != 0) return status;
    std::vector<PartLength> lengths;
    for (const auto& probe : probes) {
      const LogSummary s = ReadLogSummary(probe->log);
      lengths.push_back({s.frames, s.last_retrace + 1});
    }

    const int cores = options_.jobs > 0 ? options_.jobs : host::AvailableCores();
    const host::RecordingShare share = Share(cores);
    plan_ = PlanShow(lengths, span_, SegmentRetraces(ShowRetraces(lengths), share.processes), share.processes);
    threads_ = share.threads;
    for (const Segment& s : plan_.segments) segments_.push_back(MakeSegment(s));
    status = RunJobs(segments_, share.processes);
    Assemble(status);
    // Bad data is said by the parts and is the mildest ending: any other comes first.
    return status == 0 && bad_data_ ? kBadDataStatus : status;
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
  // running and starts no more; a job that fails stops the others, one that dies is
  // started again (twice: the show ends). The status: 0, or the first failure's.
  int RunJobs(std::vector<std::unique_ptr<Job>>& jobs, int at_once) {
    int status = 0;
    std::size_t next = 0;
    std::optional<Clock::time_point> stop_at;  // no job is started after it
    bool stop_passed = false;  // the player's stop signal has been passed on
    // Stops the jobs from `first` on (a failure stops those after it: the ones before
    // are the show up to it, and end as they would).
    auto stop_from = [&](std::size_t first, int signal) {
      if (!stop_at) stop_at = Clock::now();
      for (std::size_t i = first; i < jobs.size(); ++i) {
        Job& j = *jobs[i];
        if (!j.started || j.process.status() || j.signalled_at) continue;
        j.process.Signal(signal);
        j.process.Signal(SIGCONT);  // one stopped by SIGSTOP ends too
        j.signalled_at = Clock::now();
      }
    };
    auto stop_all = [&](int signal) { stop_from(0, signal); };
    auto index_of = [&](const Job& j) {
      std::size_t i = 0;
      while (i < jobs.size() && jobs[i].get() != &j) ++i;
      return i;
    };
    auto start = [&](Job& j) {
      std::string error;
      if (j.process.Start(JobArgs(j), j.out, j.err, &error)) {
        j.started = true;
        return true;
      }
      if (FolderIsFull(work_->path())) error = NoSpaceMessage();
      std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
      if (status == 0) status = host::kFailureStatus;
      stop_all(SIGTERM);
      return false;
    };
    for (;;) {
      if (!stop_passed && host::StopSignal() != 0) {
        stop_all(host::StopSignal());
        stop_passed = true;
      }
      int running = 0;
      for (auto& j : jobs) {
        if (!j->started || j->reported || j->lost) continue;
        if (!j->process.Poll()) {
          ++running;
          continue;
        }
        // Ended by the stop, or as runs end: its messages say the rest. After a failure,
        // the jobs before it end as they would: a death or a failure of theirs is theirs.
        const int s = *j->process.status();
        if (j->signalled_at || host::StopSignal() != 0 || s == 0) continue;
        if (s == kBadDataStatus) {
          bad_data_ = true;
          continue;
        }
        if (const std::string how = HowItDied(j->process); !how.empty()) {
          if (Died(*j, how) && start(*j)) ++running;
          if (j->lost) {
            if (status == 0) status = kDiedStatus;
            stop_from(index_of(*j), SIGTERM);
          }
          continue;
        }
        // A part failed: the show stops here, with its reason (and no other's: the
        // parts stopped after it, or failing with it, would only say it again).
        if (status == 0) status = s;
        failed_ = j.get();
        // Looked at now: the parts stopped remove their files, and make room again. A
        // capture's failure that left no message could not write its message file either.
        const std::string err = ReadWhole(j->err);
        no_space_ = FolderIsFull(work_->path()) || OutOfSpaceInWorkFolder(err) || (s == kCaptureFailed && err.empty());
        stop_from(index_of(*j), SIGTERM);
      }
      PassOnMessages(jobs);
      if (&jobs == &segments_) AddEndedSegments();
      while (!stop_at && next < jobs.size() && running < at_once) {
        if (!start(*jobs[next++])) break;
        ++running;
      }
      if (running == 0 && (stop_at || next >= jobs.size())) break;
      for (auto& j : jobs)
        if (j->signalled_at && Clock::now() - *j->signalled_at > kStopGrace) j->process.Signal(SIGKILL);
      ShowProgress(jobs);
      std::this_thread::sleep_for(kPollInterval);
    }
    EndProgress();
    PassOnMessages(jobs);
    return status;
  }

  // Whether a part's messages say a work file could not be written for want of space.
  bool OutOfSpaceInWorkFolder(const std::string& err) const {
    return err.find(work_->path().string()) != std::string::npos && err.find(std::strerror(ENOSPC)) != std::string::npos;
  }

  std::string NoSpaceMessage() const {
    return "no space left in the temporary folder " + work_->parent().string() +
           " (the show's work files are made there; TMPDIR chooses another)";
  }

  // Says how a job's process died; true when it is to be started again (its first
  // death), false when the show ends before it.
  bool Died(Job& j, const std::string& how) {
    std::string what = parts_[j.part].name;
    if (j.segment) {
      char from[32];
      std::snprintf(from, sizeof from, "%.3f", static_cast<double>(j.segment->start) / pc::kTicksPerSecond);
      what += ": its process (" + std::to_string(j.process.pid()) + ") recording from " + from + " s " + how;
    } else {
      what += ": its process (" + std::to_string(j.process.pid()) + ") measuring its length " + how;
    }
    EndProgress();
    if (++j.deaths >= 2) {
      j.lost = true;
      std::fprintf(stderr, "%s: %s, again: the show ends there\n", kProgram, what.c_str());
      return false;
    }
    std::fprintf(stderr, "%s: %s; recording it again\n", kProgram, what.c_str());
    return true;
  }

  // Each ended job's output, in the show's order, with the work folder's names replaced
  // by the user's. Every segment of a part plays it from its start, so it says again
  // what the segment before said: only what follows that is passed on. A length probe is
  // heard only when it fails (its segments say the same).
  void PassOnMessages(std::vector<std::unique_ptr<Job>>& jobs) {
    for (auto& j : jobs) {
      if (j->reported) continue;
      if (j->lost) return;  // the show ends before it
      if (!j->started || !j->process.status()) return;  // in order: wait for this one
      j->reported = true;
      const bool failed = !EndedAsRunsEnd(*j->process.status());
      if (!j->segment && !failed) continue;
      std::string out = ReadWhole(j->out);
      std::string err = ReadWhole(j->err);
      if (failed_ && j.get() != failed_ && failed) err.clear();
      // The work folder's file system full: the parts' messages name work files (or
      // could not be written at all), so the player says what happened, once.
      if (j.get() == failed_ && no_space_) {
        err = std::string(kProgram) + ": " + NoSpaceMessage() + "\n";
      }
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

  // Gives the captures each segment that has ended as runs end, in the show's order, as
  // soon as it has (the join runs behind the recording).
  void AddEndedSegments() {
    while (next_to_add_ < segments_.size()) {
      const Job& j = *segments_[next_to_add_];
      if (!j.started || j.lost || !j.process.status() || !EndedAsRunsEnd(*j.process.status())) return;
      if (!AddToCaptures(j)) return;
      ++next_to_add_;
    }
  }

  // Gives the captures the rest of the show as it was played: every segment up to the
  // first that did not end by itself, and that one's frames too (a stopped part finishes
  // its captures with what it showed), so that the log, the frames and the video hold the
  // same frames. A segment whose process died, or was killed for not stopping, leaves
  // nothing: the show ends before it.
  void Assemble(int status) {
    for (; next_to_add_ < segments_.size(); ++next_to_add_) {
      const Job& j = *segments_[next_to_add_];
      if (!AddToCaptures(j) || !EndedAsRunsEnd(*j.process.status())) break;
    }
    // A capture that failed leaves no video; a death leaves the show up to its gap.
    if (video_ && status != 0 && status != kDiedStatus && host::StopSignal() == 0) video_->Drop();
  }

  // Adds a segment that has ended to the captures; false when it showed nothing, or left
  // nothing (one stopped before it began, one killed before its captures were whole: a
  // capture takes its name only when whole, and one killed by a second stop signal after
  // finishing them has them all).
  bool AddToCaptures(const Job& j) {
    std::error_code ec;
    if (!j.started || j.lost || !j.process.status() || fs::file_size(j.log, ec) == 0 || ec) return false;
    if (j.process.killed_by() != 0 && video_ && !fs::exists(j.video, ec)) return false;
    const LogSummary s = ReadLogSummary(j.log);
    const int part = j.part;
    if (log_) log_->AddPartLog(j.log.string(), plan_.frame_offset[part], plan_.retrace_offset[part], parts_[part].name);
    if (frames_) frames_->AddSegment(j.frames, plan_.frame_offset[part]);
    if (video_ && s.frames > 0 && !fs::exists(j.video, ec)) {
      video_->Drop();  // its recording failed, as its message said
    } else if (video_ && s.frames > 0) {
      // Placed at its show time: the gaps between frames and between parts stay.
      const std::int64_t first = plan_.retrace_offset[part] + s.first_retrace;
      if (!origin_) origin_ = first;
      host::video::RecordingPart piece(j.video.string(), parts_[part].name);
      piece.name = options_.record_path + " (" + parts_[part].name + " from " +
                   host::TimeText(j.segment->start, 1) + ")";
      piece.at = first - *origin_;
      piece.frames = s.last_retrace - s.first_retrace + 1;
      piece.new_chapter = chaptered_.insert(part).second;
      video_->AddSegment(std::move(piece), s.frames, first, plan_.retrace_offset[part] + s.last_retrace);
    }
    return true;
  }

  const std::vector<PartLaunch>& parts_;
  const host::Options& options_;
  ShowSpan span_;
  host::player::ShowLogSink* log_ = nullptr;
  ShowFrames* frames_ = nullptr;
  ShowRecording* video_ = nullptr;
  WorkFolderCapture* work_ = nullptr;
  bool bad_data_ = false;  // a part played on without a data file
  bool no_space_ = false;  // the first failure was the work folder's full file system
  ShowPlan plan_;
  int threads_ = 1;
  std::vector<std::unique_ptr<Job>> segments_;
  std::size_t next_to_add_ = 0;        // the first segment not yet in the captures
  std::optional<std::int64_t> origin_;  // the show retrace of the video's first frame
  std::set<int> chaptered_;             // the parts whose chapter has begun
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
