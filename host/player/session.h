// The player's transport: the parts of a show, each on processes of its own (a scout
// that leaves snapshots, and the live copy that plays), a position on each part's
// virtual clock, and what is on show. Every frame shown is the frame of an unbroken
// headless run of the part at that display time.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/backend/protocol.h"
#include "host/base/time_span.h"
#include "pc/timing.h"
#include "pc/vga.h"

namespace host::player {

struct PartLaunch {
  std::string name;
  std::filesystem::path exe;
  std::vector<std::string> args;  // host options every process of the part gets
};

struct ShownFrame {
  int part = 0;              // the part it belongs to
  std::int64_t index = 0;    // the part's own frame count
  std::int64_t retrace = 0;  // the part's own retrace
  std::uint16_t start = 0;
  std::array<std::uint8_t, pc::kScreenPixels> pixels{};
  std::array<std::uint8_t, pc::kPaletteBytes> dac{};
  // Its picture is that of the frame read before it from the same run.
  bool same_picture = false;
};

// A descriptor closed when the object goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  ~Fd();
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

class Session {
 public:
  using RealTime = std::chrono::steady_clock::time_point;

  explicit Session(std::vector<PartLaunch> parts);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Starts every part's scout.
  bool Open(std::string* error);
  // Opens, then shows the first frame at `at` of part `part`.
  bool Start(int part, pc::Ticks at, bool paused, std::string* error);

  // Lets the time of `now` pass (when playing); takes frames as they come.
  void Service(RealTime now);
  // Waits until something may have to be done (a report, the next frame's time), at
  // most `longest`. `input`, a descriptor that turns readable when the window has input,
  // is watched while paused or paced, when nothing else wakes the player each retrace.
  void Wait(std::chrono::milliseconds longest, int input = -1);
  // Whether the live copy may pace itself (see kPace): only for a window that wakes on its
  // input, and takes no captures.
  void AllowPacing(bool allow) { pacing_allowed_ = allow; }
  bool pacing() const;

  // The controls.
  void SetPaused(bool paused, RealTime now);
  void StepForward();
  void StepBack();
  // Along the whole show, by the whole number of retraces nearest `delta`, from the moment
  // on show: a seek and its opposite come back to the same frame.
  void SeekBy(pc::Ticks delta, RealTime now);
  void GoToPart(int part, RealTime now);
  // To the first frame at or after that moment of the show (its last frame past the end).
  void SeekShow(pc::Ticks show_ticks, RealTime now);
  // The show's length (every scout at its end), and the moment on show on its time line.
  pc::Ticks ShowLength();
  pc::Ticks ShowPosition() { return PartOffset(part_) + position_; }
  // How fast display time passes: 1/4 to 4 times real time, in quarters (kNormalSpeed is 1).
  void SetSpeed(int quarters, RealTime now);
  int speed() const { return speed_; }
  // A key for the program, at the moment on show; dropped while paused (the picture
  // stands, so a stray key must not change what plays on).
  void SendKey(std::uint8_t c);

  // What is on show; new_frames() hands out (once) every frame taken since the last call,
  // in order, for the captures.
  const ShownFrame& shown() const { return *shown_; }
  bool has_frame() const { return has_frame_; }
  std::vector<ShownFrame> TakeNewFrames() { return std::exchange(new_frames_, {}); }
  // Whether frames are kept for TakeNewFrames (a window without captures takes none).
  void KeepNewFrames(bool keep) { keep_new_frames_ = keep; }
  bool shown_changed() { return std::exchange(shown_changed_, false); }
  // Whether the picture on show may differ from the one on show at the last call: false
  // only when every frame taken since has the picture of the one before it.
  bool picture_changed() { return std::exchange(picture_changed_, false); }

  // What the player should say at once (a part's process that died), taken once.
  std::vector<std::string> TakeNotes() { return std::exchange(notes_, {}); }
  // The data files the parts could not use: (part, message), each once, in order.
  const std::vector<std::pair<int, std::string>>& data_faults() const { return data_faults_; }

  int part() const { return part_; }
  int part_count() const { return static_cast<int>(parts_.size()); }
  const std::string& part_name(int i) const { return parts_[i].name; }
  bool paused() const { return paused_; }
  bool finished() const { return finished_; }
  int status() const { return status_; }
  pc::Ticks position() const { return position_; }
  std::int64_t frames_missed() const { return frames_missed_; }
  // The program has left Mode X for a while (not just on its way out).
  bool display_off() const {
    return display_off_at_ && position_ >= *display_off_at_ + pc::kTicksPerSecond / 4;
  }
  // The part's length (to the end of its last frame) and its frame count, once its
  // scout has run to the end.
  std::optional<pc::Ticks> PartLength(int part);
  // The same without waiting: what the scout knows so far (its length once it has ended).
  std::optional<pc::Ticks> KnownPartLength(int part) const;
  std::optional<std::int64_t> PartFrames(int part);
  // Where a part begins on the show's time line and in its frame count; waits for the
  // scouts of the parts before it.
  pc::Ticks PartOffset(int part);
  std::int64_t PartFrameOffset(int part);
  // Every scout at its end (at most one part's replay).
  void WaitForScouts();

 private:
  struct Scout;
  struct Live;
  bool Seek(int part, pc::Ticks at);
  bool SeekBefore(int part, std::int64_t retrace);
  bool ResumeSnapshot(int part, pc::Ticks snapshot_at_or_before, pc::Ticks show_from, pc::Ticks print_from);
  void Grant(pc::Ticks t);
  void Pace();
  void Hold();
  void TakeDueFrames();
  // Reads the live copy's next report; false when it is gone.
  bool ReadLive(bool wait);
  // Reads until a frame comes or the part ends; false at the end.
  bool AwaitFrame();
  // Frames live on the heap and are handed on by pointer: a frame is some 77 kB, and the
  // player takes one each retrace. Frames done with are kept for the next ones.
  using FramePtr = std::unique_ptr<ShownFrame>;
  FramePtr NewFrame();
  void Recycle(FramePtr frame);
  void ClearQueue();
  void Show(FramePtr frame);
  void NextPartOrFinish();
  void Anchor(RealTime now);
  void PollScouts(bool wait_for_one);

  std::vector<PartLaunch> parts_;
  Fd shm_;
  SharedFrames* frames_ = nullptr;
  std::vector<std::unique_ptr<Scout>> scouts_;
  std::unique_ptr<Live> live_;
  int lane_counter_ = 0;

  int part_ = 0;
  bool paused_ = false;
  bool finished_ = false;
  int status_ = 0;
  pc::Ticks position_ = 0;  // display time in the part
  int speed_ = kNormalSpeed;
  RealTime anchor_real_{};
  std::optional<RealTime> last_service_;  // the last Service while playing
  static constexpr std::chrono::milliseconds kStoodStill{250};
  pc::Ticks anchor_position_ = 0;
  std::deque<FramePtr> queue_;
  FramePtr shown_ = std::make_unique<ShownFrame>();
  std::vector<FramePtr> spare_;
  bool has_frame_ = false;
  bool shown_changed_ = false;
  bool picture_changed_ = false;
  std::vector<ShownFrame> new_frames_;
  bool keep_new_frames_ = true;
  // How far a pacing copy may run ahead of what the player last said, should it stop.
  static constexpr pc::Ticks kPaceAhead = pc::kTicksPerSecond;
  bool pacing_allowed_ = false;
  RealTime pace_anchor_real_{};  // the anchor the pacing copy was given
  std::int64_t frames_missed_ = 0;
  std::optional<pc::Ticks> display_off_at_;
  std::vector<std::pair<int, std::string>> data_faults_;
  void NoteDataFault(int part, std::string message);
  // A live copy gone without saying it ended (killed, crashed): said, and the part plays
  // on from the moment after the frame on show; a second death of a part ends the show.
  void Revive();
  std::string HowEnded(const Live& dead);
  std::vector<std::string> notes_;
  std::map<int, int> deaths_;  // by part
};

}  // namespace host::player
