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
  joiner_.reset();
  if (file_) file_->Discard();
  file_.reset();
}

void RecordingJoin::Join(const std::vector<RecordingPart>& parts) {
  auto fail = [&](const std::string& why) {
    Discard();
    throw SinkError("joining into " + output_ + ": " + why);
  };
  if (!file_) fail("already joined");
  if (parts.empty()) fail("no part to join");
  std::vector<Descriptor> descriptors(parts.size());
  std::vector<JoinInput> inputs;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    descriptors[i].fd = AboveStandardStreams(open(parts[i].path.c_str(), O_RDONLY | O_CLOEXEC));
    if (descriptors[i].fd < 0) fail(parts[i].shown_as() + ": " + std::strerror(errno));
    inputs.push_back({descriptors[i].fd, parts[i].shown_as(), parts[i].title, parts[i].at, parts[i].frames,
                      parts[i].new_chapter});
  }
  std::string error;
  if (!module_->join(inputs, Target(), &error)) fail(error);
  Commit();
}

bool RecordingJoin::seekable() const { return file_ && file_->regular(); }

void RecordingJoin::Fail(const std::string& why) {
  joiner_.reset();
  Discard();
  throw SinkError("joining into " + output_ + ": " + why);
}

void RecordingJoin::Add(const RecordingPart& part) {
  if (!file_) Fail("already joined");
  if (!joiner_) {
    target_ = Target();
    std::string error;
    joiner_ = module_->open_joiner(target_, &error);
    if (!joiner_) Fail(error);
  }
  Descriptor descriptor;
  descriptor.fd = AboveStandardStreams(open(part.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (descriptor.fd < 0) Fail(part.shown_as() + ": " + std::strerror(errno));
  std::string error;
  if (!joiner_->Add({descriptor.fd, part.shown_as(), part.title, part.at, part.frames, part.new_chapter}, &error))
    Fail(error);
}

void RecordingJoin::Finish() {
  if (!file_ || !joiner_) Fail("no part to join");
  std::string error;
  if (!joiner_->Finish(&error)) Fail(error);
  joiner_.reset();
  Commit();
}

void RecordingJoin::JoinNothing(Quality quality, int scale) {
  if (!file_) throw SinkError("joining into " + output_ + ": already joined");
  EncoderSettings settings;
  settings.output = Target();
  settings.quality = quality;
  settings.scale = scale;
  std::string error;
  std::unique_ptr<Encoder> encoder = module_->open_encoder(settings, &error);
  if (!encoder || !encoder->Finish(&error)) {
    encoder.reset();
    Discard();
    throw SinkError("recording " + output_ + ": " + error);
  }
  encoder.reset();
  Commit();
}

OutputTarget RecordingJoin::Target() const {
  OutputTarget target;
  target.container = *ContainerOfName(output_);
  target.fd = file_->fd();
  target.path = output_;
  target.seekable = file_->regular();
  return target;
}

void RecordingJoin::Commit() {
  try {
    file_->Commit();
    file_.reset();
  } catch (const SinkError& e) {
    file_.reset();
    throw SinkError(std::string("joining into ") + e.what());
  }
}

void JoinRecordings(const std::vector<RecordingPart>& parts, const std::string& output) {
  RecordingJoin(output).Join(parts);
}

}  // namespace host::video
