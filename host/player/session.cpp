#include "host/player/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/base/exit_status.h"

namespace host::player {

namespace {

std::int64_t NanosecondsOf(std::chrono::steady_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

// Exact for centuries: the product of nanoseconds and ticks a second would overflow after
// six minutes of play.
pc::Ticks TicksOf(std::chrono::steady_clock::duration d) { return pc::TicksFromNanoseconds(NanosecondsOf(d)); }

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) close(fd_);
}

// A part's scout: runs the part to its end at full speed, leaving snapshots.
struct Session::Scout {
  Fd socket;
  pid_t pid = -1;
  std::map<pc::Ticks, Fd> snapshots;
  bool ended = false;
  bool waiting = false;  // at its grant
  pc::Ticks granted = 0;
  int status = 0;
  std::int64_t last_retrace = -1;
  std::int64_t frames = 0;
  std::vector<std::string> faults;  // data files it could not use

  void Grant(pc::Ticks t) {
    if (!socket || t <= granted) return;
    granted = t;
    waiting = false;
    const CommandMessage grant{Command::kGrant, 0, t};
    SendMessage(socket.get(), &grant, sizeof grant);
  }
  // Closes the socket; the scout then ends (its copies are not its player's children).
  void Reap() {
    socket = Fd();
    if (pid > 0) waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~Scout() {
    socket = Fd();
    if (pid > 0) waitpid(pid, nullptr, WNOHANG);
  }

  // At its end, or as far as it may go.
  bool settled() const { return ended || waiting; }
  // How long the part is as far as known: to its end, or to the scout's horizon.
  pc::Ticks length() const { return ended ? pc::RetraceStart(last_retrace + 1) : granted; }

  bool Start(const PartLaunch& part, int shm, std::string* error) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
      *error = std::string("socketpair: ") + std::strerror(errno);
      return false;
    }
    std::vector<std::string> args{part.exe.string(), "--serve", std::to_string(pair[1])};
    args.insert(args.end(), part.args.begin(), part.args.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid < 0) {
      *error = std::string("fork: ") + std::strerror(errno);
      close(pair[0]);
      close(pair[1]);
      return false;
    }
    if (pid == 0) {
      // Its own process group: Ctrl-C in the terminal is the player's to handle.
      setpgid(0, 0);
      close(pair[0]);
      const int flags = fcntl(pair[1], F_GETFD);
      fcntl(pair[1], F_SETFD, flags & ~FD_CLOEXEC);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(pair[1]);
    socket = Fd(pair[0]);
    const CommandMessage hello{Command::kHello, 0, kScoutHorizon};
    granted = kScoutHorizon;
    if (!SendMessage(socket.get(), &hello, sizeof hello, shm)) {
      *error = "cannot start " + part.exe.string();
      return false;
    }
    return true;
  }

  // One report; false when the scout has nothing more to say.
  bool Read(bool wait) {
    if (!socket) return false;
    if (!wait) {
      pollfd p{socket.get(), POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return false;
    }
    ReportMessage r{};
    int fd = -1;
    if (!ReceiveMessage(socket.get(), &r, sizeof r, &fd)) {
      ended = true;  // a scout that died says no more
      Reap();
      return false;
    }
    if (r.kind == Report::kSnapshot && fd >= 0) {
      snapshots[r.ticks] = Fd(fd);
    } else if (r.kind == Report::kDataFault) {
      if (fd >= 0) close(fd);
      r.text[sizeof r.text - 1] = '\0';
      faults.emplace_back(r.text);
    } else {
      if (fd >= 0) close(fd);
      if (r.kind == Report::kWaiting) waiting = r.ticks >= granted;
      if (r.kind == Report::kEnded) {
        ended = true;
        status = r.value;
        last_retrace = r.ticks;
        frames = r.frames;
        Reap();  // it ends as soon as it sees the socket close
      }
    }
    return true;
  }
};

struct Session::Live {
  Fd socket;
  pid_t pid = -1;
  int part = 0;
  pc::Ticks snapshot_at = 0;  // the snapshot it was forked from
  bool said_end = false;      // it reported its end (else it died)
  int lane = 0;
  std::int64_t read = 0;
  pc::Ticks granted = 0;
  bool waiting = false;  // its clock stands at the grant
  // The frame composed at the grant is read: until it is granted more, the copy only goes
  // on to its wait, and nothing it says is wanted before the next retrace.
  bool delivered = false;
  // That frame is not acknowledged yet: the copy waits for the next grant, which carries
  // the acknowledgement, and so wakes once a frame rather than twice.
  bool ack_owed = false;
  bool ended = false;
  // It grants itself time by the real clock (kPace), up to pace_until, until told kHold.
  bool pacing = false;
  pc::Ticks pace_until = 0;
  bool holding = false;  // told kHold, not yet answered
  // Nothing more comes from it until it is granted more time.
  bool at_grant() const { return !pacing && (waiting || ack_owed); }
  int status = 0;
  std::int64_t last_retrace = -1;
};

Session::Session(std::vector<PartLaunch> parts) : parts_(std::move(parts)) {}

Session::~Session() {
  live_.reset();
  scouts_.clear();
  if (frames_ != nullptr) munmap(frames_, sizeof(SharedFrames));
}

bool Session::Start(int part, pc::Ticks at, bool paused, std::string* error) {
  if (!Open(error)) return false;
  paused_ = paused;
  if (!Seek(part, at)) {
    // Nothing to show from there on: the show is over before it began.
    finished_ = true;
  }
  Anchor(std::chrono::steady_clock::now());
  return true;
}

bool Session::Open(std::string* error) {
  shm_ = Fd(memfd_create("retrace-frames", MFD_CLOEXEC));
  if (!shm_ || ftruncate(shm_.get(), sizeof(SharedFrames)) != 0) {
    *error = std::string("cannot make shared memory: ") + std::strerror(errno);
    return false;
  }
  void* mapped = mmap(nullptr, sizeof(SharedFrames), PROT_READ | PROT_WRITE, MAP_SHARED, shm_.get(), 0);
  if (mapped == MAP_FAILED) {
    *error = std::string("cannot map shared memory: ") + std::strerror(errno);
    return false;
  }
  frames_ = static_cast<SharedFrames*>(mapped);
  for (const PartLaunch& p : parts_) {
    auto scout = std::make_unique<Scout>();
    if (!scout->Start(p, shm_.get(), error)) return false;
    scouts_.push_back(std::move(scout));
  }
  return true;
}

void Session::PollScouts(bool wait_for_one) {
  for (std::size_t i = 0; i < scouts_.size(); ++i) {
    Scout& s = *scouts_[i];
    while (s.Read(false)) {
    }
    for (std::string& fault : s.faults) NoteDataFault(static_cast<int>(i), std::move(fault));
    s.faults.clear();
  }
  (void)wait_for_one;
}

std::string Session::HowEnded(const Live& dead) {
  const auto it = scouts_[dead.part]->snapshots.find(dead.snapshot_at);
  if (it == scouts_[dead.part]->snapshots.end()) return "ended";
  const CommandMessage ask{Command::kHowEnded, static_cast<std::int32_t>(dead.pid), 0};
  ReportMessage answer{};
  if (!SendMessage(it->second.get(), &ask, sizeof ask) ||
      !ReceiveMessage(it->second.get(), &answer, sizeof answer) || answer.kind != Report::kEndedAs || answer.value < 0)
    return "ended";
  const int status = answer.value;
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = strsignal(signal);
    return "was killed by signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : "");
  }
  if (WIFEXITED(status)) return "ended with status " + std::to_string(WEXITSTATUS(status));
  return "ended";
}

void Session::Revive() {
  const Live& dead = *live_;
  const int part = dead.part;
  pc::Ticks at =
      has_frame_ && shown_->part == part ? pc::RetraceStart(shown_->retrace + 1) : std::max<pc::Ticks>(0, position_);
  // A pacing copy did not say the frames with the picture on show: it played on to the moment.
  if (dead.pacing) at = std::max(at, pc::RetraceStart(position_ / pc::kTicksPerFrame + 1));
  const std::string what = parts_[part].name + ": its process (" + std::to_string(dead.pid) + ") " + HowEnded(dead) +
                           " at " + TimeText(at, 3);
  if (++deaths_[part] >= 2) {
    notes_.push_back(what + ", again: the show ends");
    live_.reset();
    ClearQueue();
    finished_ = true;
    status_ = kPartDiedTwiceStatus;
    return;
  }
  notes_.push_back(what + "; playing on from there");
  if (!ResumeSnapshot(part, at, at, at)) {
    finished_ = true;
    status_ = 1;
  }
}

void Session::NoteDataFault(int part, std::string message) {
  for (const auto& known : data_faults_)
    if (known.first == part && known.second == message) return;
  data_faults_.emplace_back(part, std::move(message));
}

void Session::WaitForScouts() {
  for (auto& s : scouts_)
    while (!s->settled()) s->Read(true);
}

std::optional<pc::Ticks> Session::PartLength(int part) {
  Scout& s = *scouts_[part];
  while (s.Read(false)) {
  }
  if (!s.ended) return std::nullopt;
  return pc::RetraceStart(s.last_retrace + 1);
}

std::optional<pc::Ticks> Session::KnownPartLength(int part) const {
  const Scout& s = *scouts_[part];
  if (!s.ended) return std::nullopt;
  return pc::RetraceStart(s.last_retrace + 1);
}

std::optional<std::int64_t> Session::PartFrames(int part) {
  Scout& s = *scouts_[part];
  while (s.Read(false)) {
  }
  if (!s.ended) return std::nullopt;
  return s.frames;
}

pc::Ticks Session::PartOffset(int part) {
  pc::Ticks offset = 0;
  for (int i = 0; i < part; ++i) {
    while (!scouts_[i]->settled()) scouts_[i]->Read(true);
    offset += scouts_[i]->length();
  }
  return offset;
}

std::int64_t Session::PartFrameOffset(int part) {
  std::int64_t offset = 0;
  for (int i = 0; i < part; ++i) {
    while (!scouts_[i]->settled()) scouts_[i]->Read(true);
    offset += scouts_[i]->frames;
  }
  return offset;
}

bool Session::ResumeSnapshot(int part, pc::Ticks at_or_before, pc::Ticks show_from, pc::Ticks print_from) {
  Scout& s = *scouts_[part];
  // The scout runs far faster than any replay; wait until it has passed the moment.
  if (at_or_before + kSnapshotInterval > s.granted) s.Grant(at_or_before + kScoutHorizon);
  while (!s.settled() && (s.snapshots.empty() || s.snapshots.rbegin()->first + kSnapshotInterval <= at_or_before))
    s.Read(true);
  if (s.snapshots.empty()) return false;
  auto it = s.snapshots.upper_bound(at_or_before);
  if (it != s.snapshots.begin()) --it;
  live_.reset();
  ClearQueue();
  auto live = std::make_unique<Live>();
  live->lane = lane_counter_++ % kLanes;
  const CommandMessage resume{Command::kResume, live->lane, show_from, print_from};
  if (!SendMessage(it->second.get(), &resume, sizeof resume)) return false;
  ReportMessage spawned{};
  int fd = -1;
  if (!ReceiveMessage(it->second.get(), &spawned, sizeof spawned, &fd) || spawned.kind != Report::kSpawned || fd < 0)
    return false;
  live->socket = Fd(fd);
  live->pid = spawned.value;
  live->part = part;
  live->snapshot_at = it->first;
  live->granted = spawned.ticks;
  live_ = std::move(live);
  return true;
}

bool Session::pacing() const { return live_ && live_->pacing && !live_->ended; }

void Session::Pace() {
  live_->pacing = true;
  live_->waiting = false;
  live_->delivered = false;
  live_->ack_owed = false;
  live_->pace_until = position_ + kPaceAhead;
  pace_anchor_real_ = anchor_real_;
  CommandMessage pace{Command::kPace, static_cast<std::int32_t>(live_->read), live_->pace_until};
  pace.anchor = anchor_position_;
  pace.anchor_ns = NanosecondsOf(anchor_real_.time_since_epoch());
  pace.speed = speed_;
  SendMessage(live_->socket.get(), &pace, sizeof pace);
}

void Session::Hold() {
  if (!pacing() || !live_->socket) return;
  live_->holding = true;
  const CommandMessage hold{Command::kHold, static_cast<std::int32_t>(live_->read), 0};
  SendMessage(live_->socket.get(), &hold, sizeof hold);
  // A copy that died or ended answers no more (a dead one is replaced, not holding).
  while (live_ && live_->holding && !live_->ended) ReadLive(true);
  // The last frame it said is the moment on show (those it did not say had its picture).
  while (!queue_.empty()) {
    position_ = std::max(position_, pc::RetraceStart(queue_.front()->retrace));
    TakeDueFrames();
  }
}

void Session::Grant(pc::Ticks t) {
  if (!live_ || live_->ended || t <= live_->granted) return;
  live_->granted = t;
  live_->waiting = false;
  live_->delivered = false;
  live_->ack_owed = false;
  const CommandMessage grant{Command::kGrant, static_cast<std::int32_t>(live_->read), t};
  SendMessage(live_->socket.get(), &grant, sizeof grant);
}

bool Session::ReadLive(bool wait) {
  if (!live_ || !live_->socket) return false;
  ReportMessage r{};
  const Receipt receipt = wait ? (ReceiveMessage(live_->socket.get(), &r, sizeof r) ? Receipt::kMessage : Receipt::kGone)
                               : ReceiveMessageIfAny(live_->socket.get(), &r, sizeof r);
  if (receipt == Receipt::kNone) return false;
  if (receipt == Receipt::kGone) {
    live_->socket = Fd();
    live_->ended = true;
    if (!live_->said_end) Revive();
    return false;
  }
  switch (r.kind) {
    case Report::kFrame: {
      const int lane = r.value / kSlotsPerLane, slot = r.value % kSlotsPerLane;
      if (lane != live_->lane || slot < 0) break;
      const FrameSlot& s = frames_->slots[lane][slot];
      FramePtr f = NewFrame();
      f->part = part_;
      f->index = s.index;
      f->retrace = s.retrace;
      f->start = s.start;
      f->same_picture = r.same_picture;
      std::memcpy(f->pixels.data(), s.pixels, f->pixels.size());
      std::memcpy(f->dac.data(), s.dac, f->dac.size());
      const pc::Ticks composed = pc::CompositionTime(f->retrace);
      queue_.push_back(std::move(f));
      ++live_->read;
      // A pacing copy goes on without waiting; it reads the acknowledgement at its next retrace.
      if (composed >= live_->granted && !live_->pacing) {
        live_->delivered = true;
        live_->ack_owed = true;
      } else {
        const CommandMessage ack{Command::kAck, static_cast<std::int32_t>(live_->read), 0};
        SendMessage(live_->socket.get(), &ack, sizeof ack);
      }
      break;
    }
    case Report::kWaiting: live_->waiting = r.ticks >= live_->granted; break;
    case Report::kHeld:
      live_->holding = false;
      live_->pacing = false;
      live_->granted = r.ticks;
      live_->waiting = r.value != 0;
      break;
    case Report::kDisplayOff: display_off_at_ = r.ticks; break;
    case Report::kDataFault: NoteDataFault(part_, std::string(r.text, strnlen(r.text, sizeof r.text))); break;
    case Report::kEnded:
      live_->ended = true;
      live_->said_end = true;
      live_->status = r.value;
      live_->last_retrace = r.ticks;
      live_->socket = Fd();
      break;
    default: break;
  }
  return true;
}

bool Session::AwaitFrame() {
  while (queue_.empty()) {
    if (!live_ || live_->ended) return false;
    if (live_->at_grant()) Grant(live_->granted + pc::kTicksPerSecond);
    if (!ReadLive(true) && (!live_ || live_->ended) && queue_.empty()) return false;
  }
  return true;
}

Session::FramePtr Session::NewFrame() {
  if (spare_.empty()) return std::make_unique<ShownFrame>();
  FramePtr f = std::move(spare_.back());
  spare_.pop_back();
  return f;
}

void Session::Recycle(FramePtr frame) {
  if (frame && spare_.size() < kSlotsPerLane) spare_.push_back(std::move(frame));
}

void Session::ClearQueue() {
  for (FramePtr& f : queue_) Recycle(std::move(f));
  queue_.clear();
}

void Session::Show(FramePtr frame) {
  if (keep_new_frames_) new_frames_.push_back(*frame);
  display_off_at_.reset();
  Recycle(std::exchange(shown_, std::move(frame)));
  picture_changed_ = true;
  has_frame_ = true;
  shown_changed_ = true;
}

void Session::TakeDueFrames() {
  bool took = false;
  std::int64_t behind = -1;
  while (!queue_.empty() && pc::RetraceStart(queue_.front()->retrace) <= position_) {
    if (took) ++behind;
    // A frame is some 77 kB: copied only where it is wanted.
    if (keep_new_frames_) new_frames_.push_back(*queue_.front());
    if (!queue_.front()->same_picture) picture_changed_ = true;
    Recycle(std::exchange(shown_, std::move(queue_.front())));
    queue_.pop_front();
    has_frame_ = true;
    shown_changed_ = true;
    display_off_at_.reset();
    took = true;
  }
  if (behind > 0) frames_missed_ += behind;
}

bool Session::Seek(int part, pc::Ticks at) {
  for (; part < part_count(); ++part, at = 0) {
    part_ = part;
    if (!ResumeSnapshot(part, at, at, at)) continue;
    const std::int64_t retrace = std::max<std::int64_t>(1, FirstRetraceFrom(at));
    Grant(pc::CompositionTime(retrace));
    if (AwaitFrame()) {
      FramePtr f = std::move(queue_.front());
      queue_.pop_front();
      // The clock stands at the moment sought (the frame may come later, when the program
      // skipped retraces): the seek back from here then comes back to where it started.
      position_ = std::min(pc::RetraceStart(retrace), pc::RetraceStart(f->retrace));
      Show(std::move(f));
      return true;
    }
    status_ = live_ ? live_->status : status_;
  }
  return false;
}

bool Session::SeekBefore(int part, std::int64_t retrace) {
  for (;;) {
    Scout& s = *scouts_[part];
    pc::Ticks from = pc::RetraceStart(std::max<std::int64_t>(0, retrace - 1));
    for (;;) {
      if (!ResumeSnapshot(part, from, 0, pc::RetraceStart(retrace))) return false;
      const pc::Ticks snapshot_at = live_->granted;
      Grant(pc::CompositionTime(retrace - 1));
      FramePtr last;
      for (;;) {
        while (!queue_.empty()) {
          if (queue_.front()->retrace < retrace) Recycle(std::exchange(last, std::move(queue_.front())));
          else Recycle(std::move(queue_.front()));
          queue_.pop_front();
        }
        if (live_->ended || live_->at_grant()) break;
        if (!ReadLive(true) && live_->ended && queue_.empty()) break;
      }
      if (last) {
        part_ = part;
        last->part = part;
        position_ = pc::RetraceStart(last->retrace);
        Show(std::move(last));
        return true;
      }
      if (snapshot_at <= s.snapshots.begin()->first) break;  // nothing before in this part
      from = snapshot_at - 1;
    }
    if (part == 0) return false;
    --part;
    while (!scouts_[part]->settled()) scouts_[part]->Read(true);
    retrace = scouts_[part]->last_retrace + 1;
  }
}

void Session::NextPartOrFinish() {
  if (live_) status_ = live_->status;
  if (part_ + 1 >= part_count() || !Seek(part_ + 1, 0)) {
    finished_ = true;
  }
}

void Session::Anchor(RealTime now) {
  anchor_real_ = now;
  anchor_position_ = position_;
}

void Session::Service(RealTime now) {
  PollScouts(false);
  while (ReadLive(false)) {
  }
  if (paused_ || finished_) {
    last_service_.reset();
    return;
  }
  // A process that stood still (SIGSTOP, a machine asleep) goes on where it was: a gap far
  // longer than any wait of the loop is left out of the show's time.
  if (last_service_ && now - *last_service_ > kStoodStill) anchor_real_ += now - *last_service_;
  last_service_ = now;
  position_ = anchor_position_ + TicksOf(now - anchor_real_) * speed_ / kNormalSpeed;
  // Time is granted a frame at a time, when the display reaches a retrace: up to that
  // frame's composition, a line or two later, so that it is shown at once. What the
  // program prints comes out after the frames before it are shown and captured, as in a
  // run of its own. Only a live copy that has used its time is granted more, and the
  // scout of a part without end is let on as the position nears its horizon: messages
  // never pile up on a process that is not reading.
  //
  // Without captures the live copy may pace itself instead: it grants itself each retrace
  // as the real clock reaches it and says each frame whose picture changed, so that the
  // player wakes only for those. Its limit is renewed now and then, with the anchor, which
  // a stand-still moves.
  const bool may_pace = pacing_allowed_ && !keep_new_frames_;
  if (pacing() && !may_pace) Hold();
  if (pacing()) {
    if (position_ + kPaceAhead / 2 > live_->pace_until || anchor_real_ != pace_anchor_real_) Pace();
  } else if (live_ && live_->at_grant()) {
    if (may_pace && !live_->ended && live_->socket && queue_.empty()) Pace();
    else Grant(pc::CompositionTime(position_ / pc::kTicksPerFrame));
  }
  Scout& scout = *scouts_[part_];
  if (scout.waiting && position_ + kScoutHorizon / 2 > scout.granted) scout.Grant(position_ + kScoutHorizon);
  TakeDueFrames();
  // The part is over once its last frame has been on show for its whole frame time.
  if (live_ && live_->ended && queue_.empty() &&
      position_ >= pc::RetraceStart(std::max(live_->last_retrace, shown_->retrace) + 1)) {
    NextPartOrFinish();
    Anchor(now);
  }
}

void Session::Wait(std::chrono::milliseconds longest, int input) {
  std::vector<pollfd> fds;
  const bool paced = pacing();
  // A live copy at its grant, or past the frame it was granted, says nothing that cannot
  // wait for the next retrace: it is read then, and sleeping on it would only wake the
  // player once more a frame. A pacing copy says only what is to be shown at once.
  if (live_ && live_->socket && (paced || (!live_->waiting && !live_->delivered)))
    fds.push_back({live_->socket.get(), POLLIN, 0});
  if (input >= 0 && (paused_ || paced)) fds.push_back({input, POLLIN, 0});
  std::int64_t timeout_ns = std::chrono::nanoseconds(longest).count();
  if (!paused_ && !paced) {
    // Until the next retrace, when the next frame is due (a new frame wakes the poll), to
    // the nanosecond: a wake a little early would only have to sleep again.
    const pc::Ticks next = queue_.empty() ? pc::RetraceStart(position_ / pc::kTicksPerFrame + 1)
                                          : pc::RetraceStart(queue_.front()->retrace);
    const pc::Ticks due = std::max<pc::Ticks>(0, next - position_);
    timeout_ns = std::min<std::int64_t>(timeout_ns, NanosecondsAtSpeed(due, speed_));
  }
  const timespec timeout{static_cast<time_t>(timeout_ns / 1'000'000'000), static_cast<long>(timeout_ns % 1'000'000'000)};
  ppoll(fds.data(), fds.size(), &timeout, nullptr);
}

void Session::SetPaused(bool paused, RealTime now) {
  if (paused == paused_) return;
  if (paused) Hold();
  if (!paused) Anchor(now);
  paused_ = paused;
  shown_changed_ = true;
}

void Session::StepForward() {
  Hold();
  paused_ = true;
  if (finished_) return;
  if (queue_.empty() && live_ && !live_->ended) Grant(pc::CompositionTime(shown_->retrace + 1));
  if (AwaitFrame()) {
    FramePtr f = std::move(queue_.front());
    queue_.pop_front();
    position_ = pc::RetraceStart(f->retrace);
    Show(std::move(f));
  } else if (part_ + 1 < part_count()) {
    Seek(part_ + 1, 0);
  }
}

void Session::StepBack() {
  Hold();
  paused_ = true;
  if (!has_frame_) return;
  finished_ = false;
  SeekBefore(part_, shown_->retrace);
}

void Session::SeekShow(pc::Ticks show_ticks, RealTime now) {
  const pc::Ticks total = ShowLength();
  show_ticks = std::clamp<pc::Ticks>(show_ticks, 0, std::max<pc::Ticks>(0, total - 1));
  int part = 0;
  pc::Ticks offset = 0;
  while (part + 1 < part_count() && show_ticks >= offset + scouts_[part]->length()) {
    offset += scouts_[part]->length();
    ++part;
  }
  finished_ = false;
  const pc::Ticks at = show_ticks - offset;
  // Past the last frame of the part: its last frame stays on show.
  if (scouts_[part]->ended && FirstRetraceFrom(at) > scouts_[part]->last_retrace) {
    if (!SeekBefore(part, scouts_[part]->last_retrace + 1)) finished_ = true;
  } else if (!Seek(part, at)) {
    finished_ = true;
  }
  Anchor(now);
}

void Session::SeekBy(pc::Ticks delta, RealTime now) {
  // From the retrace on show, never from a moment between two: whole retraces each way.
  const std::int64_t retraces = (delta >= 0 ? delta + pc::kTicksPerFrame / 2 : delta - pc::kTicksPerFrame / 2) /
                                pc::kTicksPerFrame;
  const std::int64_t from = (PartOffset(part_) + position_) / pc::kTicksPerFrame;
  SeekShow(pc::RetraceStart(std::max<std::int64_t>(0, from + retraces)), now);
}

pc::Ticks Session::ShowLength() {
  WaitForScouts();
  pc::Ticks total = 0;
  for (int i = 0; i < part_count(); ++i) total += scouts_[i]->length();
  return total;
}

void Session::SetSpeed(int quarters, RealTime now) {
  quarters = std::clamp(quarters, 1, 4 * kNormalSpeed);
  if (quarters == speed_) return;
  // The moment on show stays; from it, time runs at the new speed (a pacing copy is given
  // the new anchor and speed at the next Service).
  if (!paused_) Service(now);
  Anchor(now);
  speed_ = quarters;
  shown_changed_ = true;
}

void Session::GoToPart(int part, RealTime now) {
  part = std::clamp(part, 0, part_count() - 1);
  finished_ = false;
  if (!Seek(part, 0)) finished_ = true;
  Anchor(now);
}

void Session::SendKey(std::uint8_t c) {
  if (paused_ || !live_ || live_->ended || !live_->socket) return;
  const CommandMessage key{Command::kKey, c, position_};
  SendMessage(live_->socket.get(), &key, sizeof key);
}

}  // namespace host::player
