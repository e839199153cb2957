// The headless show's faults, as real processes: a data file missing or damaged plays on
// as the part does (status 4, each file said once); a part's process that dies unasked
// is named with how it died and its segment recorded again (a second death ends the show
// with status 1 and the captures whole up to the gap); a full temporary folder is named
// with the cause; a show of no frame leaves one black frame; a stop while an output
// waits for a FIFO's reader gives 128 + the signal; two captures to one file, or a name
// without a stem, are refused before anything runs; temporary files left by a killed
// writer are removed by the next run that writes beside them, and no others are.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/retrace/show_processes.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace show_test;
using test_support::Capture;
using test_support::ReadFile;
using test_support::ShowPath;
using test_support::TempDir;

// The first six columns of each line of a log after its header: a part's own frames.
std::vector<std::string> Frames(const fs::path& log, const std::string& part = "") {
  std::istringstream text(ReadFile(log));
  std::vector<std::string> frames;
  std::string line;
  std::getline(text, line);
  while (std::getline(text, line)) {
    std::size_t at = 0;
    for (int tab = 0; tab < 6 && at != std::string::npos; ++tab) at = line.find('\t', at + (tab > 0));
    const std::string own = line.substr(0, at);
    if (part.empty() || (at != std::string::npos && line.substr(at + 1) == part)) frames.push_back(own);
  }
  return frames;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A player of its own, in `dir`/bin: a copy of retrace beside copies of the programs (or a
// script standing in for one) and the video module, and no data files, so that the parts
// read theirs from the current folder only.
class OwnPlayer : public testing::Test {
 protected:
  void SetUp() override {
    if (Capture("command -v ffmpeg && command -v ffprobe").empty()) GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    fs::create_directories(bin());
    fs::create_directories(data());
    fs::copy_file(ShowPath("retrace"), bin() / "retrace");
    // Copies, not links: a program looks for its data beside itself too.
    for (const char* program : {"curtain", "facets", "marbles", "nebula", "epilogue"})
      fs::copy_file(ShowPath(program), bin() / program);
    fs::create_symlink(ShowPath("retrace-video.so"), bin() / "retrace-video.so");
  }
  fs::path bin() const { return dir_ / "bin"; }
  fs::path data() const { return dir_ / "data"; }

  // Runs the player in the data folder and waits for it.
  int Play(const std::vector<std::string>& args) {
    const pid_t pid = StartPlayer({bin() / "retrace", args, data(), dir_.path(), dir_ / "err.txt"});
    const std::optional<int> status = WaitFor(pid, 300s);
    if (!status) KillGroup(pid);
    EXPECT_TRUE(status) << "the show did not end";
    return status.value_or(-1);
  }
  std::string err() const { return ReadFile(dir_ / "err.txt"); }

  TempDir dir_;
};

struct DataCase {
  const char* name;
  bool damaged;  // else missing
};
void PrintTo(const DataCase& c, std::ostream* os) { *os << c.name; }

class ShowData : public OwnPlayer, public testing::WithParamInterface<DataCase> {};

TEST_P(ShowData, AFileMissingOrDamagedPlaysOnAsThePartDoesAndIsSaidOnce) {
  for (const std::string program : {"facets", "marbles"})
    for (const std::string& file : test_support::ShowDataFiles(program))
      fs::copy_file(ShowPath(file), data() / file, fs::copy_options::overwrite_existing);
  for (const char* file : {"sphere.tsl", "man.dot"}) {
    if (GetParam().damaged) fs::resize_file(data() / file, fs::file_size(data() / file) / 2);
    else fs::remove(data() / file);
  }
  const fs::path video = dir_ / "show.mkv", log = dir_ / "show.log";
  const int status = Play({"--headless", "facets", "marbles", "--record", video.string(), "--record-scale", "1",
                           "--jobs", "4", "--frame-log", log.string()});
  EXPECT_EQ(status, 4) << err();
  EXPECT_EQ(Count(err(), "sphere.tsl"), 1u) << err();
  EXPECT_EQ(Count(err(), "man.dot"), 1u) << err();
  // facets plays on as its own program does without the file.
  const auto alone = test_support::RunProgram(bin() / "facets", {"--headless", "--frame-log", "facets.log"}, data());
  EXPECT_EQ(alone.status, 4) << alone.err;
  const std::vector<std::string> own = Frames(data() / "facets.log");
  EXPECT_GT(own.size(), 4000u);
  EXPECT_EQ(Frames(log, "facets"), own);
  EXPECT_GT(Frames(log, "marbles").size(), 2000u);
  EXPECT_EQ(DecodedFrames(video), LogLines(log));
  EXPECT_EQ(ClockFaults(video, log), "");
  EXPECT_EQ(LeftBehind(dir_.path()), std::vector<fs::path>{});
}

INSTANTIATE_TEST_SUITE_P(Files, ShowData, testing::Values(DataCase{"missing", false}, DataCase{"damaged", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeathCase {
  const char* name;
  int signal;
  int deaths;  // of one segment's process
  int status;
  const char* says;
};
void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.name; }

class SegmentDeath : public OwnPlayer, public testing::WithParamInterface<DeathCase> {
 protected:
  // nebula stands in by a script that has the first segment starting past 0 s to reach
  // it (its process killed with the signal 50 ms after it starts) `deaths` times.
  void ReplaceNebula(int signal, int deaths) {
    fs::remove(bin() / "nebula");
    const fs::path script = bin() / "nebula";
    test_support::WriteFile(script, "#!/bin/bash\n"
                                    "start=\nfor a in \"$@\"; do case $a in --start=*) start=${a#--start=};; esac; done\n"
                                    "if [ -n \"$start\" ] && mkdir '" + (dir_ / "chosen").string() + "' 2>/dev/null; then\n"
                                    "  echo \"$start\" > '" + (dir_ / "victim").string() + "'\n"
                                    "fi\n"
                                    "if [ -n \"$start\" ] && [ \"$start\" = \"$(cat '" + (dir_ / "victim").string() +
                                    "')\" ] && [ $(ls '" + dir_.path().string() + "' | grep -c '^death-') -lt " +
                                    std::to_string(deaths) + " ]; then\n"
                                    "  touch '" + (dir_ / "death-").string() + "'$$\n"
                                    "  ( sleep 0.05; kill -" + std::to_string(signal) + " $$ ) &\n"
                                    "fi\n"
                                    "exec '" + ShowPath("nebula").string() + "' \"$@\"\n");
    fs::permissions(script, fs::perms::owner_all);
  }
};

TEST_P(SegmentDeath, IsNamedAndRecordedAgainOnceThenEndsTheShowWholeUpToTheGap) {
  const DeathCase& c = GetParam();
  ReplaceNebula(c.signal, c.deaths);
  const fs::path video = dir_ / "show.mp4", log = dir_ / "show.log";
  // nebula's 19 s in segments of five seconds on four processes, at scale 2 so that each
  // takes long enough to be killed.
  const int status = Play({"--headless", "nebula", "--record", video.string(), "--record-scale", "2", "--jobs", "4",
                           "--frame-log", log.string()});
  EXPECT_EQ(status, c.status) << err();
  EXPECT_EQ(Count(err(), "nebula: its process ("), static_cast<std::size_t>(c.deaths)) << err();
  EXPECT_EQ(Count(err(), c.says), 1u) << err();
  EXPECT_EQ(Count(err(), "; recording it again"), 1u) << err();
  const auto alone =
      test_support::RunProgram(ShowPath("nebula"), {"--headless", "--frame-log", (dir_ / "own.log").string()}, data());
  ASSERT_EQ(alone.status, 0);
  const std::vector<std::string> own = Frames(dir_ / "own.log"), shown = Frames(log);
  if (c.deaths == 1) {
    EXPECT_EQ(shown, own);
  } else {
    // The show up to the segment that died twice: the frames of the first.
    EXPECT_GT(shown.size(), 0u);
    EXPECT_LT(shown.size(), own.size());
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), own.begin())) << "not the unbroken run's frames";
  }
  EXPECT_EQ(DecodedFrames(video), static_cast<long>(shown.size()));
  EXPECT_EQ(ClockFaults(video, log), "");
  EXPECT_EQ(LeftBehind(dir_.path()), std::vector<fs::path>{});
}

INSTANTIATE_TEST_SUITE_P(
    Deaths, SegmentDeath,
    testing::Values(DeathCase{"killed", SIGKILL, 1, 0, "was killed by signal 9"},
                    DeathCase{"crashed", SIGSEGV, 1, 0, "was killed by signal"},
                    DeathCase{"terminated_alone", SIGTERM, 1, 0, "by signal 15"},
                    DeathCase{"killed_twice", SIGKILL, 2, 1, ", again: the show ends there"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OwnPlayer, AFullTemporaryFolderIsNamedWithTheCause) {
  const fs::path small = dir_ / "small";
  fs::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=10m") != 0) GTEST_SKIP() << "cannot mount a small tmpfs here";
  struct Unmount {
    fs::path p;
    ~Unmount() { umount2(p.c_str(), MNT_DETACH); }
  } unmount{small};
  // Lossless pieces at scale 2 fill ten megabytes within the first seconds.
  const fs::path video = dir_ / "show.mkv", log = dir_ / "show.log";
  const pid_t pid = StartPlayer({bin() / "retrace",
                                 {"--headless", "nebula", "epilogue", "--record", video.string(), "--record-scale",
                                  "2", "--jobs", "4", "--frame-log", log.string()},
                                 data(), small, dir_ / "err.txt"});
  const std::optional<int> status = WaitFor(pid, 300s);
  if (!status) KillGroup(pid);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 3) << err();
  EXPECT_EQ(err(), "retrace: no space left in the temporary folder " + small.string() +
                       " (the show's work files are made there; TMPDIR chooses another)\n");
  EXPECT_FALSE(fs::exists(video));
  LogLines(log);  // whole lines
  EXPECT_EQ(LeftBehind(small), std::vector<fs::path>{});
  EXPECT_TRUE(fs::is_empty(small));
}

struct EmptyCase {
  const char* name;
  std::vector<std::string> args;
  int stop_signal;  // sent at once; 0: none
  int status;
};
void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }

class EmptyShow : public testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyShow, LeavesOneBlackFrame) {
  const EmptyCase& c = GetParam();
  if (Capture("command -v ffmpeg && command -v ffprobe").empty()) GTEST_SKIP() << "ffmpeg and ffprobe are needed";
  TempDir dir;
  const fs::path video = dir / "two.mp4", log = dir / "two.log";
  std::vector<std::string> args{"--headless", "--record", video.string(), "--frame-log", log.string()};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const pid_t pid = StartPlayer({ShowPath("retrace"), args, ShowPath("retrace").parent_path(), dir.path(),
                                 dir / "err.txt"});
  if (c.stop_signal) {
    std::this_thread::sleep_for(30ms);
    kill(pid, c.stop_signal);
  }
  const std::optional<int> status = WaitFor(pid, 60s);
  if (!status) KillGroup(pid);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, c.status) << ReadFile(dir / "err.txt");
  EXPECT_EQ(LogLines(log), 0);
  EXPECT_EQ(DecodedFrames(video), 1);
  const std::string brightest = Capture("ffprobe -v error -f lavfi -i \"movie='" + video.string() +
                                        "',signalstats\" -show_entries frame_tags=lavfi.signalstats.YMAX -of csv=p=0");
  // Black is 16 in H.264's range; the encoder may round a step above.
  EXPECT_LE(std::stoi("0" + brightest), 17) << "not black: " << brightest;
  EXPECT_EQ(LeftBehind(dir.path()), std::vector<fs::path>{});
}

INSTANTIATE_TEST_SUITE_P(Runs, EmptyShow,
                         testing::Values(EmptyCase{"nothing_displayed", {"--start", "30", "--duration", "0.01"}, 0, 0},
                                         EmptyCase{"stopped_at_once", {}, SIGINT, 130}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FifoCase {
  const char* name;
  const char* program;
  const char* option;
  const char* fifo;
  int signal;
};
void PrintTo(const FifoCase& c, std::ostream* os) { *os << c.name; }

class FifoWait : public testing::TestWithParam<FifoCase> {};

TEST_P(FifoWait, AStopWhileWaitingForTheReaderGives128PlusTheSignal) {
  const FifoCase& c = GetParam();
  TempDir dir;
  const fs::path fifo = dir / c.fifo;
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t pid = StartPlayer({ShowPath(c.program), {"--headless", c.option, fifo.string()},
                                 ShowPath(c.program).parent_path(), dir.path(), dir / "err.txt"});
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(kill(pid, c.signal), 0);
  const std::optional<int> status = WaitFor(pid, 5s);
  if (!status) KillGroup(pid);
  ASSERT_TRUE(status) << "the stop did not end the wait";
  EXPECT_EQ(*status, 128 + c.signal) << ReadFile(dir / "err.txt");
  EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO was removed";
  EXPECT_EQ(LeftBehind(dir.path()), std::vector<fs::path>{});
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FifoWait,
    testing::Values(FifoCase{"retrace_video", "retrace", "--record", "v.mkv", SIGINT},
                    FifoCase{"retrace_log", "retrace", "--frame-log", "log", SIGTERM},
                    FifoCase{"facets_video", "facets", "--record", "v.mp4", SIGTERM},
                    FifoCase{"facets_log", "facets", "--frame-log", "log", SIGINT}),
    [](const auto& info) { return std::string(info.param.name); });

struct NamesCase {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the test's folder
  const char* says;
};
void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.name; }

class OutputNames : public testing::TestWithParam<NamesCase> {};

TEST_P(OutputNames, AreRefusedBeforeAnythingRunsInThePlayerAndThePrograms) {
  const NamesCase& c = GetParam();
  for (const char* program : {"retrace", "facets"}) {
    TempDir dir;
    fs::create_directory(dir / "runs");
    std::vector<std::string> args{"--headless"};
    for (std::string a : c.args) {
      if (const auto at = a.find('@'); at != std::string::npos) a.replace(at, 1, dir.path().string());
      args.push_back(a);
    }
    const auto started = std::chrono::steady_clock::now();
    const auto run = test_support::RunProgram(ShowPath(program), args, dir.path());
    EXPECT_EQ(run.status, 2) << program << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << program << ": " << run.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << program << " ran before refusing";
    std::vector<fs::path> made;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      if (entry.path().filename() != "runs") made.push_back(entry.path());
    EXPECT_EQ(made, std::vector<fs::path>{}) << program;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutputNames,
    testing::Values(NamesCase{"log_and_video_in_one_file", {"--record", "@/same.mkv", "--frame-log", "@/same.mkv"},
                              "--frame-log and --record name one file"},
                    NamesCase{"one_file_spelt_twice", {"--record", "@/runs/../same.mp4", "--frame-log", "same.mp4"},
                              "--frame-log and --record name one file"},
                    NamesCase{"no_stem", {"--record", "runs/.mp4"}, "the file needs a name before its extension"}),
    [](const auto& info) { return std::string(info.param.name); });

// A temporary file of this system's form, locked (a living writer) or not.
struct LeftFile {
  const char* name;
  bool locked;
  bool removed;
};

TEST(AbandonedParts, TheNextRunBesideThemRemovesOnlyThoseProvablyLeftByAKilledWriter) {
  TempDir dir;
  const LeftFile files[] = {
      {".show.mp4-0a1b2c.part", false, true},   // a writer killed with SIGKILL
      {".show.log-abcdef.part", true, false},   // a writer still writing
      {".show.mp4.part", false, false},         // not of the form
      {"show.mp4-0a1b2c.part", false, false},   // not hidden
      {".show.mp4-0A1B2C.part", false, false},  // not of the form (upper case)
      {".show.mp4-0a1b2.part", false, false},   // five digits
  };
  std::vector<int> held;
  for (const LeftFile& f : files) {
    const int fd = open((dir / f.name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    if (f.locked) {
      ASSERT_EQ(flock(fd, LOCK_EX), 0);
      held.push_back(fd);
    } else {
      close(fd);
    }
  }
  fs::create_directory(dir / ".frames-123456.part");  // a folder is never a writer's file
  const auto run = test_support::RunProgram(ShowPath("nebula"), {"--headless", "--duration", "0.1", "--frame-log",
                                                                 (dir / "next.log").string()},
                                            ShowPath("nebula").parent_path());
  EXPECT_EQ(run.status, 0) << run.err;
  for (const LeftFile& f : files) EXPECT_EQ(fs::exists(dir / f.name), !f.removed) << f.name;
  EXPECT_TRUE(fs::is_directory(dir / ".frames-123456.part"));
  for (const int fd : held) close(fd);
}

}  // namespace
