#include "host/player/play_window.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>

#include "host/backend/backend.h"
#include "host/base/exit_status.h"
#include "host/base/stop_signals.h"
#include "host/base/time_span.h"
#include "host/player/controls.h"
#include "host/player/overlay.h"
#include "host/player/player_hooks.h"
#include "host/player/screenshot.h"
#include "host/player/show_log.h"
#include "host/player/time_bar.h"
#include "parts/show_parts.h"

namespace host::player {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kNoteTime = std::chrono::seconds(2);
// The time bar stays this long after the mouse or a key last moved.
constexpr auto kBarTime = std::chrono::seconds(3);
// The speeds [ and ] step through, in quarters of real time.
constexpr int kSpeeds[] = {1, 2, kNormalSpeed, 8, 16};

// A part's length as the show's list of parts has it: to the end of its last frame.
pc::Ticks ListedLength(const parts::Part& part) { return pc::RetraceStart(part.last_retrace + 1); }

std::string SpeedText(int quarters) {
  if (quarters % kNormalSpeed == 0) return std::to_string(quarters / kNormalSpeed) + "x";
  return "1/" + std::to_string(kNormalSpeed / quarters) + "x";
}

std::string Capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

class WindowPlayer {
 public:
  WindowPlayer(const PlayRequest& request, const Options& options, std::vector<std::unique_ptr<Capture>>& captures,
               ShowLogSink* show_log)
      : request_(request), options_(options), captures_(captures), show_log_(show_log),
        name_(request.program_name.c_str()), keyboard_(std::make_unique<pc::VirtualClock>()), hooks_(keyboard_),
        session_(request.parts), fullscreen_(options.fullscreen) {}

  int Play() {
    if (const int status = Open(); status != 0) return status;
    int status = 0;
    try {
      while (Turn(&status)) {
      }
    } catch (const pc::ProgramExit& e) {
      status = e.status;
    }
    return Finish(status);
  }

 private:
  int Open();
  // One turn of the loop: the inputs, the frames, the picture, a sleep. False when over.
  bool Turn(int* status);
  bool ActOnInput(SteadyClock::time_point now);
  void Act(const Control& control, SteadyClock::time_point now);
  void OnPointer(const PointerEvent& pointer, SteadyClock::time_point now);
  void SeekToFraction(double fraction, SteadyClock::time_point now);
  void ChangeSpeed(int step, SteadyClock::time_point now);
  void ToggleFullscreen();
  void Screenshot(SteadyClock::time_point now);
  void CaptureFrame(const ShownFrame& f);
  bool TakeNotes(SteadyClock::time_point now);
  bool UpdateOverlays(SteadyClock::time_point now);
  void Draw(bool overlay_changed);
  void Sleep();
  int Finish(int status);

  std::string PartTitle() const;
  std::string Title() const;
  std::vector<std::string> FaultLines() const;
  std::vector<std::string> InfoLines();
  std::optional<pc::Ticks> KnownLength() const;
  TimeBarView BarView();

  const PlayRequest& request_;
  const Options& options_;
  std::vector<std::unique_ptr<Capture>>& captures_;
  ShowLogSink* show_log_;
  const char* name_;
  // The window's keys for the program land in this keyboard buffer first.
  pc::Machine keyboard_;
  PlayerHooks hooks_;
  std::unique_ptr<Backend> backend_;
  std::optional<StopWatch> interrupt_;
  Session session_;
  pc::FrameSink* display_ = nullptr;
  // The window's connection: paused or paced, the player sleeps on it, not on a timer
  // every retrace.
  int input_ = -1;
  pc::Ticks start_show_ = 0;

  bool fullscreen_ = false;  // as the player last asked the window
  bool info_ = false;
  SteadyClock::time_point note_until_{};
  SteadyClock::time_point bar_until_{};
  // A drag along the seek bar: the show stands while it lasts, then plays on if it played.
  bool dragging_ = false;
  bool paused_before_drag_ = false;
  // The first click of a double click paused or resumed; the second gives that back.
  bool click_toggled_pause_ = false;

  // What the window shows: a program waiting on the retrace shows the same picture again
  // and again, which need not be drawn again.
  int shown_part_ = -1;
  bool black_ = false;
  std::array<std::uint8_t, pc::kScreenPixels> shown_pixels_{};
  std::array<std::uint8_t, pc::kPaletteBytes> shown_dac_{};
};

int WindowPlayer::Open() {
  std::string error;
  BackendRequest window_request;
  window_request.window = WindowOptions{name_, options_.scale, options_.fullscreen, options_.fill, &hooks_};
  backend_ = OpenBackend(BackendKind::kWindow, window_request, &error);
  if (!backend_) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", name_, error.c_str());
    return kUsageStatus;
  }
  session_.KeepNewFrames(!captures_.empty() || show_log_ != nullptr);
  if (!session_.Start(request_.start_part, request_.start_at, false, &error)) {
    std::fprintf(stderr, "%s: %s\n", name_, error.c_str());
    return kUsageStatus;
  }
  if (request_.start_show) session_.SeekShow(*request_.start_show, SteadyClock::now());
  start_show_ = request_.start_show ? *request_.start_show : session_.PartOffset(request_.start_part) + request_.start_at;
  interrupt_.emplace(backend_->events());
  display_ = backend_->display();
  input_ = backend_->input_descriptor();
  return 0;
}

bool WindowPlayer::Turn(int* status) {
  interrupt_->Pump(keyboard_);
  hooks_.TakeProgramKeys();
  const auto now = SteadyClock::now();
  const bool acted = ActOnInput(now);
  session_.Service(SteadyClock::now());
  for (const ShownFrame& f : session_.TakeNewFrames()) CaptureFrame(f);
  bool overlay_changed = TakeNotes(now) || acted;
  if (request_.duration && session_.ShowPosition() >= start_show_ + *request_.duration) return false;
  if (session_.finished()) {
    *status = session_.status();
    return false;
  }
  overlay_changed = UpdateOverlays(now) || overlay_changed;
  Draw(overlay_changed);
  Sleep();
  return true;
}

// The program's keys up to the next control or mouse event go now; that one is acted on,
// and what it shows is captured and drawn before the next one is taken, so that the
// quickest keys each show (and log) their own frame, in order. True when one was.
bool WindowPlayer::ActOnInput(SteadyClock::time_point now) {
  while (const auto input = hooks_.NextInput()) {
    if (input->control) {
      Act(*input->control, now);
      return true;
    }
    if (input->pointer) {
      OnPointer(*input->pointer, now);
      return true;
    }
    session_.SendKey(input->key);
  }
  return false;
}

void WindowPlayer::Act(const Control& control, SteadyClock::time_point now) {
  const pc::Ticks second = pc::kTicksPerSecond;
  switch (control.action) {
    case Action::kPause: session_.SetPaused(!session_.paused(), now); break;
    case Action::kStepForward: session_.StepForward(); break;
    case Action::kStepBack: session_.StepBack(); break;
    case Action::kBack5: session_.SeekBy(-5 * second, now); break;
    case Action::kForward5: session_.SeekBy(5 * second, now); break;
    case Action::kBack10: session_.SeekBy(-10 * second, now); break;
    case Action::kForward10: session_.SeekBy(10 * second, now); break;
    case Action::kBack60: session_.SeekBy(-60 * second, now); break;
    case Action::kForward60: session_.SeekBy(60 * second, now); break;
    case Action::kJump: SeekToFraction(control.tenth / 10.0, now); break;
    case Action::kEnd:
      // The last frame, standing: playing on would end the show at once.
      session_.SeekShow(session_.ShowLength(), now);
      session_.SetPaused(true, now);
      break;
    case Action::kPreviousPart: session_.GoToPart(session_.part() - 1, now); break;
    case Action::kNextPart:
      if (session_.part() + 1 < session_.part_count()) session_.GoToPart(session_.part() + 1, now);
      break;
    case Action::kRestartPart: session_.GoToPart(session_.part(), now); break;
    case Action::kSlower: ChangeSpeed(-1, now); break;
    case Action::kFaster: ChangeSpeed(1, now); break;
    case Action::kFill: hooks_.wishes.toggle_fill = !hooks_.wishes.toggle_fill; break;
    case Action::kFullscreen: ToggleFullscreen(); break;
    case Action::kScreenshot: Screenshot(now); break;
    case Action::kInfo: info_ = !info_; break;
    case Action::kHelp: hooks_.help = !hooks_.help; break;
    case Action::kEscape:
      // As video players do: first what is open over the picture, then full screen.
      if (hooks_.help || info_) {
        hooks_.help = false;
        info_ = false;
      } else if (fullscreen_) {
        ToggleFullscreen();
      } else {
        throw pc::ProgramExit{0};
      }
      break;
    case Action::kQuit: throw pc::ProgramExit{0};
  }
}

void WindowPlayer::OnPointer(const PointerEvent& pointer, SteadyClock::time_point now) {
  const bool on_picture = pointer.x >= 0 && pointer.x < pc::kScreenWidth && pointer.y >= 0 && pointer.y < pc::kScreenHeight;
  const bool on_bar = on_picture && hooks_.bar && pointer.y >= kTimeBarTop;
  switch (pointer.kind) {
    case PointerEvent::Kind::kMove:
      if (dragging_) SeekToFraction(TimeBarFraction(pointer.x), now);
      break;
    case PointerEvent::Kind::kPress:
      if (on_bar) {
        if (pointer.clicks != 1) break;
        dragging_ = true;
        paused_before_drag_ = session_.paused();
        session_.SetPaused(true, now);
        SeekToFraction(TimeBarFraction(pointer.x), now);
      } else if (on_picture && pointer.clicks == 1) {
        session_.SetPaused(!session_.paused(), now);
        click_toggled_pause_ = true;
      } else if (on_picture && pointer.clicks == 2) {
        if (std::exchange(click_toggled_pause_, false)) session_.SetPaused(!session_.paused(), now);
        ToggleFullscreen();
      }
      break;
    case PointerEvent::Kind::kRelease:
      if (dragging_) {
        SeekToFraction(TimeBarFraction(pointer.x), now);
        dragging_ = false;
        session_.SetPaused(paused_before_drag_, now);
      }
      break;
  }
}

// To that share of the show, at a whole retrace.
void WindowPlayer::SeekToFraction(double fraction, SteadyClock::time_point now) {
  const std::int64_t retraces = session_.ShowLength() / pc::kTicksPerFrame;
  const auto target = static_cast<std::int64_t>(fraction * static_cast<double>(retraces) + 0.5);
  // A drag seeks only when the mouse has moved to another retrace.
  if (dragging_ && session_.has_frame() &&
      target == (session_.PartOffset(session_.part()) + session_.position()) / pc::kTicksPerFrame)
    return;
  session_.SeekShow(pc::RetraceStart(target), now);
}

void WindowPlayer::ChangeSpeed(int step, SteadyClock::time_point now) {
  const auto at = std::ranges::find(kSpeeds, session_.speed());
  const auto index = std::clamp<std::ptrdiff_t>((at - std::begin(kSpeeds)) + step, 0, std::size(kSpeeds) - 1);
  session_.SetSpeed(kSpeeds[index], now);
}

void WindowPlayer::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  ++hooks_.wishes.fullscreen_toggles;
}

void WindowPlayer::Screenshot(SteadyClock::time_point now) {
  if (!session_.has_frame()) return;
  try {
    const auto path = SaveScreenshot(session_.shown(), session_.part_name(session_.part()), hooks_.scale(),
                                     std::filesystem::current_path());
    hooks_.note = "SAVED " + path.string();
    std::printf("%s: screenshot %s\n", name_, path.c_str());
    std::fflush(stdout);
  } catch (const std::exception& e) {
    hooks_.note = e.what();
  }
  note_until_ = now + kNoteTime;
}

void WindowPlayer::CaptureFrame(const ShownFrame& f) {
  const bool show = request_.show_title;
  const std::int64_t frame_offset = show ? session_.PartFrameOffset(f.part) : 0;
  const std::int64_t retrace_offset = show ? session_.PartOffset(f.part) / pc::kTicksPerFrame : 0;
  const pc::RgbPalette rgb = pc::ExpandDac(f.dac);
  const pc::Frame frame{f.index + frame_offset, f.retrace + retrace_offset, f.start, f.pixels, f.dac, &rgb, false};
  if (show_log_) show_log_->SetPart(session_.part_name(f.part));
  for (auto& c : captures_) c->OnFrame(frame);
}

// What the session says at once (a part's process that died): on standard error and on
// the picture. True when there was something.
bool WindowPlayer::TakeNotes(SteadyClock::time_point now) {
  bool any = false;
  for (const std::string& note : session_.TakeNotes()) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", name_, note.c_str());
    hooks_.note = note;
    note_until_ = now + 2 * kNoteTime;
    any = true;
  }
  return any;
}

// The overlays and the title as they now are; true when what is on the picture changed.
bool WindowPlayer::UpdateOverlays(SteadyClock::time_point now) {
  bool changed = false;
  if (!hooks_.note.empty() && now >= note_until_) {
    hooks_.note.clear();
    changed = true;
  }
  std::vector<std::string> info = info_ ? InfoLines() : std::vector<std::string>{};
  if (info != hooks_.info || (info_ && session_.part() != shown_part_)) {
    hooks_.info = std::move(info);
    changed = true;
  }
  if (std::vector<std::string> faults = FaultLines(); faults != hooks_.faults) {
    hooks_.faults = std::move(faults);
    changed = true;
  }
  if (hooks_.TakeActivity()) bar_until_ = now + kBarTime;
  std::optional<TimeBarView> bar;
  if (now < bar_until_ || dragging_) bar = BarView();
  if (bar != hooks_.bar) {
    hooks_.bar = std::move(bar);
    changed = true;
  }
  hooks_.title = Title();
  return changed;
}

void WindowPlayer::Draw(bool overlay_changed) {
  const bool picture_changed = session_.picture_changed();
  if (session_.display_off()) {
    if (!black_) display_->OnDisplayOff();
    black_ = true;
    session_.shown_changed();
    return;
  }
  const ShownFrame& f = session_.shown();
  const bool new_picture = session_.shown_changed() &&
                           (black_ || (picture_changed && (f.pixels != shown_pixels_ || f.dac != shown_dac_)));
  if (!session_.has_frame() || !(new_picture || overlay_changed)) return;
  const pc::RgbPalette rgb = pc::ExpandDac(f.dac);
  display_->OnFrame(pc::Frame{f.index, f.retrace, f.start, f.pixels, f.dac, &rgb, false});
  shown_pixels_ = f.pixels;
  shown_dac_ = f.dac;
  shown_part_ = session_.part();
  black_ = false;
}

// Playing, the window's keys are looked at with every retrace. Paused, or while the live
// copy paces itself, the player wakes when a key or a new picture comes (or every 15 ms,
// paused, in a window it cannot sleep on). A control still queued, or input read already,
// is taken at once.
void WindowPlayer::Sleep() {
  session_.AllowPacing(input_ >= 0 && captures_.empty() && show_log_ == nullptr && !request_.duration && !info_);
  const bool sleeps_on_input = input_ >= 0 && (session_.paused() || session_.pacing());
  if (hooks_.HasInput() || (sleeps_on_input && backend_->input_waiting())) return;
  const bool poll_quickly = session_.paused() && input_ < 0;
  session_.Wait(poll_quickly ? std::chrono::milliseconds(15) : std::chrono::milliseconds(100), input_);
}

// After everything the parts printed (and any screen they cleared): each data file that
// could not be used, once, and a status that says the run was not whole.
int WindowPlayer::Finish(int status) {
  std::fflush(stdout);
  session_.Service(SteadyClock::now());
  for (const auto& [part, message] : session_.data_faults()) {
    if (request_.show_title) std::fprintf(stderr, "%s: %s: %s\n", name_, session_.part_name(part).c_str(), message.c_str());
    else std::fprintf(stderr, "%s: %s\n", name_, message.c_str());
  }
  if (!session_.data_faults().empty() && status == 0) status = kBadDataStatus;
  return status;
}

std::string WindowPlayer::PartTitle() const {
  return session_.part_name(session_.part()) + " (" + std::to_string(session_.part() + 1) + "/" +
         std::to_string(session_.part_count()) + ")";
}

// "Retrace: facets (2/5), paused, 2x, bad data".
std::string WindowPlayer::Title() const {
  std::string t = request_.show_title ? "Retrace: " + PartTitle() : std::string(name_);
  if (session_.paused()) t += ", paused";
  if (session_.speed() != kNormalSpeed) t += ", " + SpeedText(session_.speed());
  for (const auto& [part, message] : session_.data_faults())
    if (part == session_.part()) {
      t += ", bad data";
      break;
    }
  return t;
}

// The lines the picture shows for the part's data faults.
std::vector<std::string> WindowPlayer::FaultLines() const {
  std::vector<std::string> lines;
  for (const auto& [part, message] : session_.data_faults()) {
    if (part != session_.part()) continue;
    for (std::string& line : WrapText(message, 48)) lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> WindowPlayer::InfoLines() {
  const ShownFrame& f = session_.shown();
  const pc::Ticks at = pc::RetraceStart(f.retrace);
  return {PartTitle() + (session_.paused() ? "  PAUSED" : ""),
          "TIME " + TimeText(at, 3) + "   SHOW " + TimeText(session_.PartOffset(session_.part()) + at, 3),
          "FRAME " + std::to_string(f.index) + "   RETRACE " + std::to_string(f.retrace),
          "SPEED " + SpeedText(session_.speed()) + "   RETRACES MISSED " + std::to_string(session_.frames_missed())};
}

// The length of what is played, without waiting for the scouts: each part's as its scout
// found it, else as the show's list of parts has it; none while one is unknown.
std::optional<pc::Ticks> WindowPlayer::KnownLength() const {
  pc::Ticks total = 0;
  for (int i = 0; i < session_.part_count(); ++i) {
    if (const auto known = session_.KnownPartLength(i)) {
      total += *known;
    } else if (const parts::Part* part = parts::FindPart(session_.part_name(i))) {
      total += ListedLength(*part);
    } else {
      return std::nullopt;
    }
  }
  return total;
}

TimeBarView WindowPlayer::BarView() {
  TimeBarView view;
  view.position = session_.PartOffset(session_.part()) + pc::RetraceStart(session_.position() / pc::kTicksPerFrame);
  view.length = KnownLength();
  pc::Ticks start = 0;
  for (int i = 0; i + 1 < session_.part_count(); ++i) {
    const auto known = session_.KnownPartLength(i);
    const parts::Part* part = parts::FindPart(session_.part_name(i));
    if (!known && !part) break;
    start += known ? *known : ListedLength(*part);
    view.part_starts.push_back(start);
  }
  view.part = Capitals(request_.show_title ? PartTitle() : session_.part_name(session_.part()));
  if (session_.speed() != kNormalSpeed) view.speed = Capitals(SpeedText(session_.speed()));
  view.paused = session_.paused();
  return view;
}

}  // namespace

int PlayInWindow(const PlayRequest& request, const Options& options, std::vector<std::unique_ptr<Capture>>& captures,
                 ShowLogSink* show_log) {
  WindowPlayer player(request, options, captures, show_log);
  return player.Play();
}

}  // namespace host::player
