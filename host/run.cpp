/*
 * Takes a program from its command line to an exit status. RunProgram parses the options, opens
 * the captures, picks a backend, connects both to a pc::Machine and runs the program inside a
 * MachineScope. Frames flow from the machine to the sinks, directly or through a SpanSink, while
 * the event source can end the run. A native run in a window leaves early through
 * PlayProgramInWindow. Otherwise a normal return, a ProgramExit and a SinkError all meet at the
 * same closing steps.
 */
#include "host/run.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/backend.h"
#include "host/ending.h"
#include "host/frame_log_sink.h"
#include "host/interrupt.h"
#include "host/options.h"
#include "host/player/run_hooks.h"
#include "host/sink_error.h"
#include "pc/machine.h"

// The browser build has no PNG or video encoder: the frame log is its only capture.
#ifdef RETRACE_WEB
#include "host/web_backend.h"
#else
#include "host/png_sink.h"
#include "host/progress.h"
#include "host/video_sink.h"
#endif


#ifndef RETRACE_VERSION
#define RETRACE_VERSION "unknown"
#endif

namespace host {

namespace {

// Covers everything refused before the program starts, including a capture that cannot be opened;
// 3 is for captures that fail later.
constexpr int kUsageStatus = 2;
constexpr int kCaptureFailedStatus = 3;

int RunProgram(int argc, char** argv, const char* program_name, const std::function<int()>& program) {
  const ParseResult parsed = ParseOptions(argc, argv);
  if (!parsed.options) {
    std::fprintf(stderr, "%s: %s\n%s", program_name, parsed.error.c_str(), UsageText(program_name).c_str());
    return kUsageStatus;
  }
  const Options& options = *parsed.options;
  // Help and version return before any capture is opened, so they create no files. With both
  // given, only the usage is printed.
  if (options.help) {
    std::fputs(UsageText(program_name).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s (Retrace) %s\n", program_name, RETRACE_VERSION);
    return 0;
  }

#ifdef RETRACE_WEB
  if (!options.frames_dir.empty() || !options.record_path.empty()) {
    std::fprintf(stderr, "%s: the browser build writes no PNG frames and no video; --frame-log works\n",
                 program_name);
    return kUsageStatus;
  }
#endif

  // Every capture is opened before the program runs, so a bad path costs nothing.
  std::unique_ptr<FrameLogSink> log_sink;
#ifndef RETRACE_WEB
  std::unique_ptr<PngFrameSink> png_sink;
  std::unique_ptr<VideoSink> video_sink;
  std::unique_ptr<ProgressLine> progress;
#endif
  try {
#ifndef RETRACE_WEB
    if (!options.frames_dir.empty()) png_sink = std::make_unique<PngFrameSink>(options.frames_dir);
#endif
    if (!options.frame_log_path.empty()) log_sink = std::make_unique<FrameLogSink>(options.frame_log_path);
#ifndef RETRACE_WEB
    if (!options.record_path.empty()) video_sink = std::make_unique<VideoSink>(options.record_path, options.record_scale);
#endif
  } catch (const SinkError& e) {
    std::fprintf(stderr, "%s: %s\n", program_name, e.what());
    return kUsageStatus;
  }

  std::string span_error;
  const std::optional<TimeSpan> span = SpanOfOptions(options, program_name, &span_error);
  if (!span) {
    std::fprintf(stderr, "%s: %s\n", program_name, span_error.c_str());
    return kUsageStatus;
  }
  SetUpDataFiles(options, argv[0], program_name);
#ifndef RETRACE_WEB
  // A window is a player of this one program: controls, seeking, exact frames.
  if (!options.headless && options.serve_fd < 0) return PlayProgramInWindow(argc, argv, program_name, options);
#endif

  std::unique_ptr<Backend> backend;
#ifndef RETRACE_WEB
  if (options.serve_fd >= 0) {
    std::string error;
    // A served part is chosen before headless is looked at, so serve_fd wins when both are set.
    backend = MakeServedBackend(options.serve_fd, &error);
    if (!backend) {
      std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
      return kUsageStatus;
    }
  } else
#endif
  if (options.headless) {
    backend = MakeHeadlessBackend();
  } else {
    std::string error;
    // Only the browser build gets here, since the native one has already returned for a window.
    backend = MakeWindowBackend(WindowOptions{program_name, options.scale, options.fullscreen}, &error);
    if (!backend) {
      std::fprintf(stderr, "%s: cannot open a window: %s\n", program_name, error.c_str());
      return kUsageStatus;
    }
  }

  // The clock comes from the backend, and the machine is given plain pointers to the sinks. All of
  // those are declared earlier and so are destroyed after the machine.
  pc::Machine machine(backend->MakeClock());
  std::vector<pc::FrameSink*> sinks;
  if (pc::FrameSink* display = backend->display()) sinks.push_back(display);
#ifndef RETRACE_WEB
  if (png_sink) sinks.push_back(png_sink.get());
#endif
  if (log_sink) sinks.push_back(log_sink.get());
#ifndef RETRACE_WEB
  if (video_sink) sinks.push_back(video_sink.get());
  // The progress line needs a recording, no window and a terminal on stderr, so redirected output
  // does not get it.
  if (video_sink && options.headless && isatty(STDERR_FILENO)) {
    progress = std::make_unique<ProgressLine>(program_name);
    sinks.push_back(progress.get());
  }
#endif
  // Built even for a whole run, because span_end takes its address. For a partial span it is the
  // only sink the machine sees, and the others are reached through it; adding them to the machine
  // as well would bypass the span.
  SpanSink span_sink(*span, sinks);
  if (span->IsWhole()) {
    for (pc::FrameSink* sink : sinks) machine.AddSink(sink);
  } else {
    machine.AddSink(&span_sink);
  }
  for (const std::int64_t ms : options.key_times_ms) machine.ScheduleKey({ms * pc::kTicksPerMs, ' '});
  InterruptWatch interrupt_watch(backend->events());
  SpanEnd span_end(*span, &span_sink, &interrupt_watch);
  // Only a span with a length has an end to watch for. The cast gives both branches of the
  // conditional a common pointer type.
  machine.SetEventSource(span->length ? static_cast<pc::EventSource*>(&span_end) : &interrupt_watch);

  // Complete every capture, whichever way the program ended.
  int status = 0;
  // Generic because the sinks have different pointer types. A null sink is skipped, and a failure
  // is caught here so the next capture is still finished. A status already set is kept: a program
  // that returned 5 stays 5 when its log fails, while 0 becomes 3.
  auto finish = [&](auto& sink) {
    if (!sink) return;
    try {
      sink->Finish();
    } catch (const SinkError& e) {
      std::fprintf(stderr, "%s: %s\n", program_name, e.what());
      if (status == 0) status = kCaptureFailedStatus;
    }
  };
  auto finish_all = [&] {
    finish(log_sink);
#ifndef RETRACE_WEB
    finish(video_sink);
#endif
  };
  // The finisher refers to local variables of this function, so it must be cleared before they go
  // out of scope.
  SetCaptureFinisher(finish_all);
  {
    // The inner braces end the scope before the backend hears of the program's end and the
    // captures are finished.
    pc::MachineScope scope(machine);
    try {
      status = program();
    } catch (const pc::ProgramExit& exit) {
      status = exit.status;
    } catch (const SinkError& e) {
      // Flushing first puts the program's own output ahead of the error message.
      std::fflush(stdout);
      std::fprintf(stderr, "%s: %s\n", program_name, e.what());
      status = kCaptureFailedStatus;
    }
  }
  std::fflush(stdout);
  backend->OnProgramEnd(status);
#ifndef RETRACE_WEB
  // Ended before finish_all, which may print errors to the same terminal.
  if (progress) progress->Finish();
#endif
  // Cleared before the direct call, so the captures are not finished a second time through the
  // registered finisher.
  SetCaptureFinisher(nullptr);
  finish_all();
  return status;
}

}  // namespace

int Run(int argc, char** argv, const char* program_name, const std::function<int()>& program) {
  // RunProgram returns from many places; this wrapper gives them one common point where the
  // browser build can report the status.
  const int status = RunProgram(argc, argv, program_name, program);
#ifdef RETRACE_WEB
  // In the browser the program's return from main reaches nobody once it has slept.
  web::ReportExit(status);
#endif
  return status;
}

}  // namespace host
