#include "host/player/play_window.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>

#include "host/backend/backend.h"
#include "host/player/controls.h"
#include "host/player/overlay.h"
#include "host/player/screenshot.h"
#include "host/player/show_log.h"
#include "host/backend/hooks.h"
#include "host/base/exit_status.h"
#include "host/base/stop_signals.h"

namespace host::player {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kNoteTime = std::chrono::seconds(2);

bool SameAsShown(const ShownFrame& f, const std::array<std::uint8_t, pc::kScreenPixels>& pixels,
                 const std::array<std::uint8_t, pc::kPaletteBytes>& dac) {
  return f.pixels == pixels && f.dac == dac;
}

// A message cut into lines that fit a box across the picture, at spaces where it can.
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > width) {
    std::size_t cut = rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut + (rest[cut] == ' ' ? 1 : 0));
  }
  if (!rest.empty()) lines.push_back(rest);
  return lines;
}

std::string Seconds(pc::Ticks t) {
  char text[32];
  const long long ms = t * 1000 / pc::kTicksPerSecond;
  std::snprintf(text, sizeof text, "%lld.%03lld s", ms / 1000, ms % 1000);
  return text;
}

// What the window delivers, in the order it came: the player's controls and the
// program's keys.
struct Input {
  std::optional<Action> action;
  std::uint8_t key = 0;
};

class PlayerHooks final : public WindowHooks {
 public:
  explicit PlayerHooks(pc::Machine& keyboard) : keyboard_(keyboard) {}

  // The program's keys typed so far join the queue (before a control that follows them).
  void TakeProgramKeys() {
    while (keyboard_.KeyWaiting()) inputs_.push_back({std::nullopt, keyboard_.ReadKey()});
  }

  bool TakeKey(const KeyPress& key) override {
    const auto action = ControlForKey(key);
    if (!action) return false;
    TakeProgramKeys();
    // Holding a seek key seeks on; holding the others does nothing more.
    const bool repeats = *action == Action::kStepForward || *action == Action::kStepBack ||
                         *action == Action::kBack5 || *action == Action::kForward5;
    if (!key.repeat || repeats) inputs_.push_back({*action, 0});
    return true;
  }
  void PaintOverlay(void* texels, int pitch) override {
    // A data file the part cannot use is said on the picture for as long as the part plays.
    if (!faults_.empty()) DrawTextBox(texels, pitch, faults_, info_.empty() ? Corner::kTopLeft : Corner::kCentre);
    if (!info_.empty()) DrawTextBox(texels, pitch, info_, Corner::kTopLeft);
    if (!note_.empty()) DrawTextBox(texels, pitch, {note_}, Corner::kBottomLeft);
    if (help_) {
      std::vector<std::string> lines{"KEYS"};
      for (const ControlKey& k : ControlKeys()) {
        char line[96];
        std::snprintf(line, sizeof line, "%-17s%s", k.keys, k.what);
        lines.push_back(line);
      }
      DrawTextBox(texels, pitch, lines, Corner::kCentre);
    }
  }
  bool HasOverlay() const override { return !faults_.empty() || !info_.empty() || !note_.empty() || help_; }
  std::optional<std::string> TakeTitle() override {
    if (title_ == shown_title_) return std::nullopt;
    shown_title_ = title_;
    return title_;
  }
  void OnScale(int scale) override { scale_ = scale; }

  pc::Machine& keyboard_;
  std::deque<Input> inputs_;
  std::vector<std::string> info_;
  std::vector<std::string> faults_;  // the part's data faults, as shown
  std::string note_;
  bool help_ = false;
  std::string title_;
  std::string shown_title_;
  int scale_ = 1;
};

}  // namespace

int PlayInWindow(const PlayRequest& request, const Options& options, std::vector<std::unique_ptr<Capture>>& captures,
                 ShowLogSink* show_log) {
  const char* name = request.program_name.c_str();
  const bool show = request.show_title;

  // The window's keys for the program land in this keyboard buffer first.
  pc::Machine keyboard(std::make_unique<pc::VirtualClock>());
  PlayerHooks hooks(keyboard);
  std::string error;
  BackendRequest window_request;
  window_request.window = WindowOptions{name, options.scale, options.fullscreen, &hooks};
  std::unique_ptr<Backend> backend = OpenBackend(BackendKind::kWindow, window_request, &error);
  if (!backend) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", name, error.c_str());
    return kUsageStatus;
  }
  Session session(request.parts);
  session.KeepNewFrames(!captures.empty() || show_log != nullptr);
  if (!session.Start(request.start_part, request.start_at, false, &error)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return kUsageStatus;
  }
  if (request.start_show) session.SeekShow(*request.start_show, SteadyClock::now());
  const pc::Ticks start_show =
      request.start_show ? *request.start_show : session.PartOffset(request.start_part) + request.start_at;

  StopWatch interrupt(backend->events());
  pc::FrameSink* display = backend->display();
  // The window's connection: paused or paced, the player sleeps on it, not on a timer
  // every retrace.
  const int input = backend->input_descriptor();
  SteadyClock::time_point note_until{};
  bool info = false;
  int status = 0;
  int shown_part = -1;
  bool black = false;
  // What the window shows: a program waiting on the retrace shows the same picture again
  // and again, which need not be drawn again.
  std::array<std::uint8_t, pc::kScreenPixels> shown_pixels{};
  std::array<std::uint8_t, pc::kPaletteBytes> shown_dac{};

  auto title = [&] {
    std::string t = show ? "Retrace: " + session.part_name(session.part()) + " (" +
                               std::to_string(session.part() + 1) + "/" + std::to_string(session.part_count()) + ")"
                         : std::string(name);
    if (session.paused()) t += ", paused";
    for (const auto& [part, message] : session.data_faults())
      if (part == session.part()) {
        t += ", bad data";
        break;
      }
    return t;
  };
  // The lines the picture shows for the part's data faults.
  auto fault_lines = [&] {
    std::vector<std::string> lines;
    for (const auto& [part, message] : session.data_faults()) {
      if (part != session.part()) continue;
      for (std::string& line : Wrapped(message, 48)) lines.push_back(std::move(line));
    }
    return lines;
  };
  auto info_lines = [&] {
    const ShownFrame& f = session.shown();
    std::vector<std::string> lines;
    lines.push_back(session.part_name(session.part()) + " (" + std::to_string(session.part() + 1) + "/" +
                    std::to_string(session.part_count()) + ")" + (session.paused() ? "  PAUSED" : ""));
    lines.push_back("TIME " + Seconds(pc::RetraceStart(f.retrace)) + "   SHOW " +
                    Seconds(session.PartOffset(session.part()) + pc::RetraceStart(f.retrace)));
    lines.push_back("FRAME " + std::to_string(f.index) + "   RETRACE " + std::to_string(f.retrace));
    lines.push_back("RETRACES MISSED " + std::to_string(session.frames_missed()));
    return lines;
  };
  auto capture = [&](const ShownFrame& f) {
    const int part = f.part;
    const std::int64_t frame_offset = show ? session.PartFrameOffset(part) : 0;
    const std::int64_t retrace_offset = show ? session.PartOffset(part) / pc::kTicksPerFrame : 0;
    const pc::RgbPalette rgb = pc::ExpandDac(f.dac);
    const pc::Frame frame{f.index + frame_offset, f.retrace + retrace_offset, f.start, f.pixels, f.dac, &rgb, false};
    if (show_log) show_log->SetPart(session.part_name(part));
    for (auto& c : captures) c->OnFrame(frame);
  };

  try {
    for (;;) {
      interrupt.Pump(keyboard);
      hooks.TakeProgramKeys();
      const auto now = SteadyClock::now();
      bool overlay_changed = false;
      // The program's keys up to the next control go now; the control is acted on, and
      // what it shows is captured and drawn before the next one is taken, so that the
      // quickest keys each show (and log) their own frame, in order.
      while (!hooks.inputs_.empty()) {
        const Input input = hooks.inputs_.front();
        hooks.inputs_.pop_front();
        if (!input.action) {
          session.SendKey(input.key);
          continue;
        }
        overlay_changed = true;
        switch (*input.action) {
          case Action::kPause: session.SetPaused(!session.paused(), now); break;
          case Action::kStepForward: session.StepForward(); break;
          case Action::kStepBack: session.StepBack(); break;
          case Action::kBack5: session.SeekBy(-5 * pc::kTicksPerSecond, now); break;
          case Action::kForward5: session.SeekBy(5 * pc::kTicksPerSecond, now); break;
          case Action::kBack60: session.SeekBy(-60 * pc::kTicksPerSecond, now); break;
          case Action::kForward60: session.SeekBy(60 * pc::kTicksPerSecond, now); break;
          case Action::kPreviousPart: session.GoToPart(session.part() - 1, now); break;
          case Action::kNextPart:
            if (session.part() + 1 < session.part_count()) session.GoToPart(session.part() + 1, now);
            break;
          case Action::kRestartPart: session.GoToPart(session.part(), now); break;
          case Action::kScreenshot:
            if (session.has_frame()) {
              try {
                const auto path = SaveScreenshot(session.shown(), session.part_name(session.part()), hooks.scale_,
                                                 std::filesystem::current_path());
                hooks.note_ = "SAVED " + path.string();
                std::printf("%s: screenshot %s\n", name, path.c_str());
                std::fflush(stdout);
              } catch (const std::exception& e) {
                hooks.note_ = e.what();
              }
              note_until = now + kNoteTime;
            }
            break;
          case Action::kInfo: info = !info; break;
          case Action::kHelp: hooks.help_ = !hooks.help_; break;
          case Action::kQuit: throw pc::ProgramExit{0};
        }
        break;
      }
      session.Service(SteadyClock::now());
      for (const ShownFrame& f : session.TakeNewFrames()) capture(f);
      for (const std::string& note : session.TakeNotes()) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", name, note.c_str());
        hooks.note_ = note;
        note_until = now + 2 * kNoteTime;
        overlay_changed = true;
      }
      if (request.duration && session.PartOffset(session.part()) + session.position() >= start_show + *request.duration)
        break;
      if (session.finished()) {
        status = session.status();
        break;
      }
      if (!hooks.note_.empty() && now >= note_until) {
        hooks.note_.clear();
        overlay_changed = true;
      }
      if (info) {
        hooks.info_ = info_lines();
      } else if (!hooks.info_.empty()) {
        hooks.info_.clear();
        overlay_changed = true;
      }
      hooks.title_ = title();
      if (std::vector<std::string> faults = fault_lines(); faults != hooks.faults_) {
        hooks.faults_ = std::move(faults);
        overlay_changed = true;
      }
      const bool picture_changed = session.picture_changed();
      if (session.display_off()) {
        if (!black) display->OnDisplayOff();
        black = true;
        session.shown_changed();
      } else if (((session.shown_changed() &&
                   (black || (picture_changed && !SameAsShown(session.shown(), shown_pixels, shown_dac)))) ||
                  overlay_changed || (info && session.part() != shown_part)) &&
          session.has_frame()) {
        const ShownFrame& f = session.shown();
        const pc::RgbPalette rgb = pc::ExpandDac(f.dac);
        display->OnFrame(pc::Frame{f.index, f.retrace, f.start, f.pixels, f.dac, &rgb, false});
        shown_pixels = f.pixels;
        shown_dac = f.dac;
        shown_part = session.part();
        black = false;
      }
      // Playing, the window's keys are looked at with every retrace. Paused, or while the
      // live copy paces itself, the player wakes when a key or a new picture comes (or every
      // 15 ms, paused, in a window it cannot sleep on). A control still queued, or input
      // read already, is taken at once.
      session.AllowPacing(input >= 0 && captures.empty() && show_log == nullptr && !request.duration && !info);
      const bool sleeps_on_input = input >= 0 && (session.paused() || session.pacing());
      if (hooks.inputs_.empty() && !(sleeps_on_input && backend->input_waiting()))
        session.Wait(session.paused() && input < 0 ? std::chrono::milliseconds(15) : std::chrono::milliseconds(100),
                     input);
    }
  } catch (const pc::ProgramExit& e) {
    status = e.status;
  }
  std::fflush(stdout);
  // After everything the parts printed (and any screen they cleared): each data file that
  // could not be used, once, and a status that says the run was not whole.
  session.Service(SteadyClock::now());
  for (const auto& [part, message] : session.data_faults()) {
    if (show) std::fprintf(stderr, "%s: %s: %s\n", name, session.part_name(part).c_str(), message.c_str());
    else std::fprintf(stderr, "%s: %s\n", name, message.c_str());
  }
  if (!session.data_faults().empty() && status == 0) status = kBadDataStatus;
  return status;
}

}  // namespace host::player
