#include "host/run/run.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/backend/backend.h"
#include "host/base/ending.h"
#include "host/capture/frame_log.h"
#include "host/run/platform.h"
#include "host/run/run_setup.h"
#include "host/capture/sink_error.h"
#include "host/run/standard_streams.h"
#include "host/run/usage.h"
#include "host/base/stop_signals.h"
#include "pc/data_files.h"
#include "pc/machine.h"

#ifndef RETRACE_VERSION
#define RETRACE_VERSION "unknown"
#endif

namespace host {

namespace {

// Prints a host message once; the program's own text is flushed first so the two keep
// their order on a terminal.
void Say(const std::string& program_name, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", program_name.c_str(), message.c_str());
}

// The status a capture's failure gives the run: a closed reader ends it quietly, as a
// filter does; any other failure is reported.
int CaptureFailure(const SinkError& e, const std::string& program_name) {
  if (dynamic_cast<const ClosedReader*>(&e)) return kClosedReaderStatus;
  if (const auto* output = dynamic_cast<const StandardOutputError*>(&e))
    return StandardOutputFailed(program_name, output->error_number);
  Say(program_name, e.what());
  return kCaptureFailedStatus;
}

// Finishes every capture, each once; a failure is reported and, when the run had not
// already failed, becomes its status.
void FinishCaptures(Captures& captures, const std::string& program_name, int* status) {
  for (auto& capture : captures) {
    try {
      capture->Finish();
    } catch (const SinkError& e) {
      const int failure = CaptureFailure(e, program_name);
      if (*status == 0) *status = failure;
    } catch (const pc::ProgramExit&) {
      // A stop signal while finishing: what could be written has been.
    }
  }
  captures.clear();
}

// Runs the program on this process's own PC: headless, in a served part of a player, or
// (without the player) in a window of its own.
int RunOnMachine(const Options& options, const std::string& program_name, const TimeSpan& span, Captures& captures,
                 const std::function<int()>& program) {
  const BackendKind kind = options.serve_fd >= 0 ? BackendKind::kServed
                           : options.headless    ? BackendKind::kHeadless
                                                 : BackendKind::kWindow;
  BackendRequest request;
  request.window = WindowOptions{program_name, options.scale, options.fullscreen, options.fill};
  request.serve_fd = options.serve_fd;
  std::string error;
  std::unique_ptr<Backend> backend = OpenBackend(kind, request, &error);
  if (!backend) {
    Say(program_name, kind == BackendKind::kWindow ? "cannot open a window: " + error : error);
    return kUsageStatus;
  }

  pc::Machine machine(backend->MakeClock());
  std::vector<pc::FrameSink*> sinks;
  if (pc::FrameSink* display = backend->display()) sinks.push_back(display);
  for (auto& capture : captures) sinks.push_back(capture.get());
  // Frames before --start are neither shown nor captured; --duration ends the run.
  SpanSink span_sink(span, sinks);
  if (span.IsWhole()) {
    for (pc::FrameSink* sink : sinks) machine.AddSink(sink);
  } else {
    machine.AddSink(&span_sink);
  }
  for (const std::int64_t ms : options.key_times_ms) machine.ScheduleKey({ms * pc::kTicksPerMs, ' '});
  StopWatch stop_watch(backend->events());
  SpanEnd span_end(span, &span_sink, &stop_watch);
  machine.SetEventSource(span.length ? static_cast<pc::EventSource*>(&span_end) : &stop_watch);

  int status = 0;
  {
    pc::MachineScope scope(machine);
    try {
      backend->OnProgramStart();
      status = program();
    } catch (const pc::ProgramExit& exit) {
      status = exit.status;
    }
  }
  backend->OnProgramEnd(status);
  // A part served to a player has told it; here, after everything the program printed
  // (and any screen it cleared), each data file it could not use is said once.
  if (kind != BackendKind::kServed && !pc::DataFaults().empty()) {
    for (const pc::DataFault& fault : pc::DataFaults()) Say(program_name, fault.message);
    if (status == 0) status = kBadDataStatus;
  }
  return status;
}

int RunProgram(int argc, char** argv, const std::string& program_name, const std::function<int()>& program) {
  const ParseResult parsed = ParseOptions(argc, argv);
  if (!parsed.options) return UsageError(program_name, parsed.error);
  const Options& options = *parsed.options;
  if (options.help) {
    std::fputs(UsageText(program_name).c_str(), stdout);
    return CheckStandardOutput(0, program_name);
  }
  if (options.version) {
    std::printf("%s (Retrace) %s\n", program_name.c_str(), RETRACE_VERSION);
    return CheckStandardOutput(0, program_name);
  }
  if (const std::string error = CheckPlatformOptions(options); !error.empty()) {
    Say(program_name, error);
    return kUsageStatus;
  }
  std::string span_error;
  const std::optional<TimeSpan> span = SpanOfOptions(options, program_name, &span_error);
  if (!span) {
    Say(program_name, span_error);
    return kUsageStatus;
  }
  SetUpDataFiles(options, argv[0], program_name);

  auto open_frame_log = [&]() -> std::unique_ptr<Capture> {
    if (options.frame_log_path.empty()) return nullptr;
    return std::make_unique<FrameLogSink>(options.frame_log_path);
  };
  return RunWithCaptures(options, program_name, open_frame_log, [&](Captures& captures) {
    // A window is a player of this one program: controls, seeking, exact frames.
    if (const std::optional<int> played = PlayInPlatformWindow(argc, argv, program_name, options, captures))
      return *played;
    return RunOnMachine(options, program_name, *span, captures, program);
  });
}

}  // namespace

int RunWithCaptures(const Options& options, const std::string& program_name,
                    const std::function<std::unique_ptr<Capture>()>& open_frame_log,
                    const std::function<int(Captures&)>& body) {
  auto open_captures = [&](Captures& captures) {
    if (auto log = open_frame_log()) captures.push_back(std::move(log));
    for (auto& capture : OpenPlatformCaptures(options, program_name)) captures.push_back(std::move(capture));
  };
  return RunWithOwnCaptures(program_name, open_captures, body);
}

int RunWithOwnCaptures(const std::string& program_name,
                       const std::function<void(Captures&)>& open_captures, const std::function<int(Captures&)>& body) {
  // Stop signals are watched from before the first capture opens, so that every way the
  // run ends finishes what was opened.
  StopSignals stop_signals;
  int status = 0;
  Captures captures;
  try {
    open_captures(captures);
  } catch (const StandardOutputError& e) {
    return StandardOutputFailed(program_name, e.error_number);  // as the program's own text would
  } catch (const SinkError& e) {
    // Stopped while an output waited (for a FIFO's reader): the stop is the ending.
    if (StopSignal() != 0) {
      FinishCaptures(captures, program_name, &status);
      return StopStatus();
    }
    // Nothing has run: the captures opened so far are dropped, leaving no file.
    Say(program_name, e.what());
    return kUsageStatus;
  } catch (const pc::ProgramExit& exit) {
    // Stopped while an output waited for its reader: what was opened is finished.
    status = exit.status;
    FinishCaptures(captures, program_name, &status);
    return status;
  }

  SetCaptureFinisher([&] { FinishCaptures(captures, program_name, &status); });
  try {
    status = body(captures);
  } catch (const pc::ProgramExit& exit) {
    status = exit.status;
  } catch (const SinkError& e) {
    status = CaptureFailure(e, program_name);
  }
  SetCaptureFinisher(nullptr);
  // Bad data is the mildest failure: a stop, a lost standard output or a failed capture
  // says more, and takes its place.
  const bool bad_data = status == kBadDataStatus;
  if (bad_data) status = 0;
  // A stop signal decides the status, however the program went on after it arrived.
  if (StopSignal() != 0) status = StopStatus();
  status = CheckStandardOutput(status, program_name);
  FinishCaptures(captures, program_name, &status);
  // A stop that came while the captures were finished (a long join) ends the run as well.
  if (StopSignal() != 0 && status == 0) status = StopStatus();
  if (bad_data && status == 0) status = kBadDataStatus;
  return status;
}

int Run(int argc, char** argv, const char* program_name, const std::function<int()>& program) {
  GuardStandardStreams();
  const int status = RunProgram(argc, argv, program_name, program);
  ReportRunEnded(status);
  return status;
}

}  // namespace host
