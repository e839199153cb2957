/*
 * Joins finished recordings into one output through the loaded video module. The constructor
 * checks the name, loads the module and only then opens the output, so an early failure creates no
 * file. Join opens the parts, lets the module write into the output's descriptor and commits it; a
 * failure before the commit discards the output first.
 */
#include "host/capture/join_recordings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "host/capture/output_descriptor.h"
#include "host/capture/recording_name.h"
#include "host/capture/sink_error.h"
#include "host/capture/video_module_loader.h"

namespace host::video {

namespace {

// Owns one input descriptor, closing it however Join is left, by return or by exception.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

RecordingJoin::RecordingJoin(std::string output, const std::function<bool()>& stop_requested)
    : output_(std::move(output)) {
  if (!ContainerOfName(output_)) throw SinkError("joining into " + output_ + ": the file name must end in .mp4 or .mkv");
  try {
    module_ = &LoadModule();
  } catch (const SinkError& e) {
    throw SinkError(std::string("cannot join recordings: ") + e.what());
  }
  try {
    file_ = std::make_unique<OutputDescriptor>(output_, stop_requested);
  } catch (const SinkError& e) {
    throw SinkError(std::string("cannot write the recording ") + e.what());  // as a program's own says it
  }
}

RecordingJoin::~RecordingJoin() = default;

void RecordingJoin::Discard() {
  if (file_) file_->Discard();
  // With file_ empty, a later Join is refused as already joined.
  file_.reset();
}

void RecordingJoin::Join(const std::vector<RecordingPart>& parts) {
  auto fail = [&](const std::string& why) {
    Discard();
    throw SinkError("joining into " + output_ + ": " + why);
  };
  if (!file_) fail("already joined");
  if (parts.empty()) fail("no part to join");
  // Sized once and never grown: a reallocation would copy the elements, and the destroyed
  // originals would close descriptors still in use.
  std::vector<Descriptor> descriptors(parts.size());
  std::vector<JoinInput> inputs;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    descriptors[i].fd = AboveStandardStreams(open(parts[i].path.c_str(), O_RDONLY | O_CLOEXEC));
    if (descriptors[i].fd < 0) fail(parts[i].shown_as() + ": " + std::strerror(errno));
    inputs.push_back({descriptors[i].fd, parts[i].shown_as(), parts[i].title, parts[i].at, parts[i].new_chapter});
  }
  OutputTarget target;
  // The constructor refused names without a known container, so there is a value here.
  target.container = *ContainerOfName(output_);
  target.fd = file_->fd();
  target.path = output_;
  target.seekable = file_->regular();
  std::string error;
  if (!module_->join(inputs, target, &error)) fail(error);
  try {
    file_->Commit();
    file_.reset();
  } catch (const SinkError& e) {
    // Not done through fail(): the descriptor's message already starts with the output's path,
    // which would then appear twice.
    file_.reset();
    throw SinkError(std::string("joining into ") + e.what());
  }
}

void JoinRecordings(const std::vector<RecordingPart>& parts, const std::string& output) {
  RecordingJoin(output).Join(parts);
}

}  // namespace host::video
