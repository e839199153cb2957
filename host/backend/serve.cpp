#include "host/backend/serve.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "host/backend/protocol.h"
#include "pc/data_files.h"

namespace host::player {

namespace {

enum class Role { kScout, kLive };

class ServedBackend;

class GrantedClock final : public pc::Clock {
 public:
  explicit GrantedClock(ServedBackend& backend) : backend_(backend) {}
  bool is_virtual() const override { return true; }
  pc::Ticks Now() override;
  void SleepToward(pc::Ticks t) override;
  std::int64_t WallSeconds(pc::Ticks now) override { return pc::VirtualClock::kEpoch + now / pc::kTicksPerSecond; }

 private:
  ServedBackend& backend_;
};

class ServedBackend final : public Backend, public pc::FrameSink, public pc::EventSource {
 public:
  ~ServedBackend() override {
    if (frames_ != nullptr) munmap(frames_, sizeof(SharedFrames));
  }
  bool Open(int socket, std::string* error);

  std::unique_ptr<pc::Clock> MakeClock() override { return std::make_unique<GrantedClock>(*this); }
  pc::FrameSink* display() override { return this; }
  pc::EventSource* events() override { return this; }
  void OnProgramEnd(int status) override {
    std::fflush(stdout);
    const ReportMessage end{Report::kEnded, status, last_retrace_, frames_seen_};
    if (!SendMessage(socket_, &end, sizeof end)) return;
    // Until the player has read it: a socket closed with commands unread would make the
    // player's side fail before it reads the end.
    CommandMessage c{};
    while (ReceiveMessage(socket_, &c, sizeof c)) {
    }
  }

  void OnFrame(const pc::Frame& frame) override;
  void OnDisplayOff() override {
    if (role_ != Role::kLive || now_ < show_from_) return;
    UnmuteWhenDue();
    const ReportMessage off{Report::kDisplayOff, 0, now_, 0};
    if (!SendMessage(socket_, &off, sizeof off)) _exit(0);
  }
  void Pump(pc::Machine& machine) override {
    while (!keys_.empty()) {
      machine.ScheduleKey(keys_.front());
      keys_.pop_front();
    }
  }

  pc::Ticks now() const { return now_; }
  void SleepToward(pc::Ticks t);

 private:
  void ReadCommand();
  bool ReadCommandIfAny();
  void Obey(const CommandMessage& c);
  bool PaceOn();
  void AnswerHold();
  void TakeSnapshot();
  void ServeAsSnapshot(int socket);  // returns only in a live copy
  void Mute();
  void UnmuteWhenDue();

  int socket_ = -1;
  SharedFrames* frames_ = nullptr;
  int saved_stdout_ = -1;
  int saved_stderr_ = -1;
  bool muted_ = false;
  Role role_ = Role::kScout;
  pc::Ticks now_ = 0;
  pc::Ticks next_snapshot_ = 0;
  // Live copies only.
  pc::Ticks grant_ = 0;
  pc::Ticks show_from_ = kNever;
  pc::Ticks print_from_ = kNever;
  int lane_ = 0;
  std::int64_t published_ = 0;
  std::int64_t acked_ = 0;
  int slot_ = 0;                     // the slot of the last frame published
  bool published_previous_ = false;  // the frame before this one was published
  bool told_waiting_ = false;
  // Pacing (kPace): the grant follows the real clock, retrace by retrace, up to pace_until_;
  // frames are said without waiting for the player, commands read at each retrace.
  bool pacing_ = false;
  pc::Ticks pace_until_ = 0;
  pc::Ticks pace_anchor_ = 0;
  std::int64_t pace_anchor_ns_ = 0;
  int pace_speed_ = kNormalSpeed;
  bool unsaid_ = false;  // the last frame composed was not said (its picture was on show)
  std::deque<pc::ScriptedKey> keys_;
  std::int64_t last_retrace_ = -1;
  std::int64_t frames_seen_ = 0;
};

pc::Ticks GrantedClock::Now() { return backend_.now(); }
void GrantedClock::SleepToward(pc::Ticks t) { backend_.SleepToward(t); }

bool ServedBackend::Open(int socket, std::string* error) {
  socket_ = socket;
  CommandMessage hello{};
  int shm = -1;
  if (!ReceiveMessage(socket_, &hello, sizeof hello, &shm) || hello.kind != Command::kHello || shm < 0) {
    *error = "no player on the other side";
    return false;
  }
  void* mapped = mmap(nullptr, sizeof(SharedFrames), PROT_READ | PROT_WRITE, MAP_SHARED, shm, 0);
  close(shm);
  if (mapped == MAP_FAILED) {
    *error = std::string("cannot map the frames: ") + std::strerror(errno);
    return false;
  }
  frames_ = static_cast<SharedFrames*>(mapped);
  grant_ = hello.ticks;
  // Copies of this process end by themselves; nobody waits for them.
  std::signal(SIGCHLD, SIG_IGN);
  saved_stdout_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 10);
  saved_stderr_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
  // A data file the part cannot use is the player's to show and say.
  pc::SetDataFaultListener([this](const pc::DataFault& fault) {
    ReportMessage report{Report::kDataFault, 0, now_, 0};
    fault.message.copy(report.text, sizeof report.text - 1);
    SendMessage(socket_, &report, sizeof report);
  });
  return true;
}

void ServedBackend::SleepToward(pc::Ticks t) {
  if (t <= now_) return;
  pc::Ticks target = t;
  if (role_ == Role::kScout) {
    if (now_ >= next_snapshot_) {
      TakeSnapshot();  // returns in a live copy too, which goes on as one
      if (role_ == Role::kScout) next_snapshot_ = (now_ / kSnapshotInterval + 1) * kSnapshotInterval;
    }
    if (role_ == Role::kScout) target = std::min(target, next_snapshot_);
  }
  while (grant_ <= now_) {
    if (pacing_ && PaceOn()) continue;
    if (!told_waiting_) {
      const ReportMessage waiting{Report::kWaiting, 0, now_, 0};
      if (!SendMessage(socket_, &waiting, sizeof waiting)) _exit(0);
      told_waiting_ = true;
    }
    ReadCommand();
  }
  now_ = std::min(target, grant_);
  UnmuteWhenDue();
}

// Sleeps until the real clock reaches the next retrace and grants its composition then: as
// the player would, one retrace at a time, so that a frame is composed at its grant. The
// commands that came meanwhile are read first: a key lands where it would have landed on
// the player's grant (at the clock's moment or its own, whichever is later), and the player's
// acknowledgements, which come with every frame, never wake the copy. True when something
// changed (a grant taken, a sleep done, a command read); false at the pace's limit.
bool ServedBackend::PaceOn() {
  while (ReadCommandIfAny())
    if (!pacing_) return true;
  const std::int64_t retrace =
      grant_ < pc::kActiveDisplayDelay ? 0 : (grant_ - pc::kActiveDisplayDelay) / pc::kTicksPerFrame + 1;
  const pc::Ticks next = pc::CompositionTime(retrace);
  if (next > pace_until_) return false;
  const pc::Ticks ahead = pc::RetraceStart(retrace) - pace_anchor_;
  const std::int64_t due_ns = pace_anchor_ns_ + (ahead > 0 ? NanosecondsAtSpeed(ahead, pace_speed_) : 0);
  const std::int64_t now_ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (now_ns < due_ns) {
    // The steady clock is CLOCK_MONOTONIC, the player's and this copy's alike.
    const timespec due{static_cast<time_t>(due_ns / 1'000'000'000), static_cast<long>(due_ns % 1'000'000'000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
    return true;
  }
  grant_ = next;
  told_waiting_ = false;
  return true;
}

// The player takes back the grants: it is told the last frame composed (its picture is the
// one on show, in the slot it was read from) and where the clock stands.
void ServedBackend::AnswerHold() {
  pacing_ = false;
  if (unsaid_) {
    unsaid_ = false;
    // Its slot is rewritten once the player has read every frame said before (it reads on
    // until the answer, acknowledging each).
    while (acked_ < published_) ReadCommand();
    FrameSlot& s = frames_->slots[lane_][slot_];
    s.index = frames_seen_ - 1;
    s.retrace = last_retrace_;
    ++published_;
    ReportMessage report{Report::kFrame, lane_ * kSlotsPerLane + slot_, last_retrace_, 0};
    report.same_picture = true;
    if (!SendMessage(socket_, &report, sizeof report)) _exit(0);
  }
  const bool at_grant = now_ >= grant_;
  const ReportMessage held{Report::kHeld, at_grant ? 1 : 0, grant_, 0};
  if (!SendMessage(socket_, &held, sizeof held)) _exit(0);
  if (at_grant) told_waiting_ = true;
}

void ServedBackend::ReadCommand() {
  CommandMessage c{};
  // The player has gone or let this copy go: nothing of it is wanted any more.
  if (!ReceiveMessage(socket_, &c, sizeof c)) _exit(0);
  Obey(c);
}

bool ServedBackend::ReadCommandIfAny() {
  CommandMessage c{};
  const Receipt receipt = ReceiveMessageIfAny(socket_, &c, sizeof c);
  if (receipt == Receipt::kGone) _exit(0);
  if (receipt == Receipt::kNone) return false;
  Obey(c);
  return true;
}

void ServedBackend::Obey(const CommandMessage& c) {
  switch (c.kind) {
    case Command::kGrant:
      acked_ = std::max<std::int64_t>(acked_, c.value);  // a grant acknowledges the frames read
      if (c.ticks > grant_) {
        grant_ = c.ticks;
        told_waiting_ = false;
      }
      break;
    case Command::kKey: keys_.push_back({std::max(c.ticks, now_), static_cast<std::uint8_t>(c.value)}); break;
    case Command::kAck: acked_ = std::max<std::int64_t>(acked_, c.value); break;
    case Command::kPace:
      acked_ = std::max<std::int64_t>(acked_, c.value);
      pacing_ = true;
      pace_until_ = c.ticks;
      pace_anchor_ = c.anchor;
      pace_anchor_ns_ = c.anchor_ns;
      pace_speed_ = c.speed > 0 ? c.speed : kNormalSpeed;
      break;
    case Command::kHold:
      acked_ = std::max<std::int64_t>(acked_, c.value);
      AnswerHold();
      break;
    default: break;
  }
}

void ServedBackend::OnFrame(const pc::Frame& frame) {
  last_retrace_ = frame.retrace;
  frames_seen_ = frame.index + 1;
  const bool follows_published = published_previous_;
  published_previous_ = false;
  if (role_ != Role::kLive || pc::RetraceStart(frame.retrace) < show_from_) return;
  // A picture the same as the frame before is in that frame's slot already (the player has
  // read that frame: every frame waits for it), so only its numbers change.
  const bool same_picture = frame.same_as_previous && follows_published;
  if (pacing_ && same_picture) {
    // The player shows this picture already: nothing to say, and the slot still holds it.
    published_previous_ = true;
    unsaid_ = true;
    return;
  }
  unsaid_ = false;
  if (!same_picture) {
    while (published_ - acked_ >= kSlotsPerLane) ReadCommand();
    slot_ = static_cast<int>(published_ % kSlotsPerLane);
    FrameSlot& s = frames_->slots[lane_][slot_];
    s.start = frame.start;
    std::memcpy(s.pixels, frame.pixels.data(), pc::kScreenPixels);
    std::memcpy(s.dac, frame.dac.data(), pc::kPaletteBytes);
  }
  FrameSlot& s = frames_->slots[lane_][slot_];
  s.index = frame.index;
  s.retrace = frame.retrace;
  ++published_;
  published_previous_ = true;
  ReportMessage report{Report::kFrame, lane_ * kSlotsPerLane + slot_, frame.retrace, 0};
  report.same_picture = same_picture;
  if (!SendMessage(socket_, &report, sizeof report)) _exit(0);
  // The program goes on once the player has the frame: what it prints next comes out
  // after the frame is shown and captured, as in a run of its own. Paced (no captures), it
  // goes on at once: the frame is shown as it comes.
  if (pacing_) return;
  while (acked_ < published_) ReadCommand();
}

void ServedBackend::TakeSnapshot() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return;
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) {
    close(pair[0]);
    close(pair[1]);
    return;
  }
  if (pid == 0) {
    close(socket_);
    close(pair[0]);
    ServeAsSnapshot(pair[1]);  // returns only in a live copy
    return;
  }
  close(pair[1]);
  const ReportMessage snapshot{Report::kSnapshot, 0, now_, 0};
  SendMessage(socket_, &snapshot, sizeof snapshot, pair[0]);
  close(pair[0]);
  // The scout's messages were all printed up to its first snapshot; the rest is printed
  // by the live copy that plays it.
  Mute();
}

void ServedBackend::ServeAsSnapshot(int socket) {
  // A snapshot waits for its live copies itself, so that it can say how one ended when
  // the player asks (a copy killed from outside ends without a word of its own).
  std::signal(SIGCHLD, SIG_DFL);
  std::map<pid_t, int> ended;
  auto reap = [&](pid_t pid, int options) {
    int status = 0;
    for (pid_t r; (r = waitpid(pid, &status, options)) > 0;) {
      ended[r] = status;
      if (ended.size() > 64) ended.erase(ended.begin());
      if (pid > 0) break;
    }
  };
  for (;;) {
    CommandMessage c{};
    if (!ReceiveMessage(socket, &c, sizeof c)) _exit(0);
    reap(-1, WNOHANG);
    if (c.kind == Command::kHowEnded) {
      if (!ended.contains(c.value) && c.value > 0) reap(c.value, 0);
      const auto it = ended.find(c.value);
      const ReportMessage answer{Report::kEndedAs, it == ended.end() ? -1 : it->second, 0, 0};
      SendMessage(socket, &answer, sizeof answer);
      continue;
    }
    if (c.kind != Command::kResume) continue;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) _exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
      close(socket);
      close(pair[0]);
      socket_ = pair[1];
      role_ = Role::kLive;
      grant_ = now_;
      show_from_ = c.ticks;
      print_from_ = std::max(c.ticks, c.print_from);
      lane_ = std::clamp(c.value, 0, kLanes - 1);
      Mute();
      UnmuteWhenDue();
      return;
    }
    close(pair[1]);
    const ReportMessage spawned{Report::kSpawned, pid < 0 ? -1 : static_cast<std::int32_t>(pid), now_, 0};
    SendMessage(socket, &spawned, sizeof spawned, pid < 0 ? -1 : pair[0]);
    close(pair[0]);
  }
}

void ServedBackend::Mute() {
  if (muted_) return;
  // The host's notes (a data file not found) go with the program's messages.
  std::fflush(stdout);
  std::fflush(stderr);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
  }
  muted_ = true;
}

void ServedBackend::UnmuteWhenDue() {
  if (!muted_ || now_ < print_from_ || saved_stdout_ < 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_stdout_, STDOUT_FILENO);
  if (saved_stderr_ >= 0) dup2(saved_stderr_, STDERR_FILENO);
  muted_ = false;
}

}  // namespace

}  // namespace host::player

namespace host {

std::unique_ptr<Backend> OpenServedBackend(const BackendRequest& request, std::string* error) {
  auto backend = std::make_unique<player::ServedBackend>();
  if (!backend->Open(request.serve_fd, error)) return nullptr;
  return backend;
}

}  // namespace host
