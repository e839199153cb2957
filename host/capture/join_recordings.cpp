#include "host/capture/join_recordings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/capture/sink_error.h"
#include "host/capture/video_module_loader.h"
#include "host/capture/output_descriptor.h"
#include "host/capture/recording_name.h"

namespace host::video {

namespace {

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

void JoinRecordings(const std::vector<RecordingPart>& parts, const std::string& output) {
  auto fail = [&](const std::string& why) { throw SinkError("joining into " + output + ": " + why); };
  OutputTarget target;
  const std::optional<Container> container = ContainerOfName(output);
  if (!container) fail("the file name must end in .mp4 or .mkv");
  target.container = *container;
  if (parts.empty()) fail("no part to join");
  const ModuleApi* loaded = nullptr;
  try {
    loaded = &LoadModule();
  } catch (const SinkError& e) {
    throw SinkError(std::string("cannot join recordings: ") + e.what());
  }
  const ModuleApi& module = *loaded;

  std::vector<Descriptor> descriptors(parts.size());
  std::vector<JoinInput> inputs;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    descriptors[i].fd = AboveStandardStreams(open(parts[i].path.c_str(), O_RDONLY | O_CLOEXEC));
    if (descriptors[i].fd < 0) fail(parts[i].shown_as() + ": " + std::strerror(errno));
    inputs.push_back({descriptors[i].fd, parts[i].shown_as(), parts[i].title, parts[i].at, parts[i].new_chapter});
  }
  std::unique_ptr<OutputDescriptor> file;
  try {
    file = std::make_unique<OutputDescriptor>(output, nullptr);
  } catch (const SinkError& e) {
    throw SinkError(std::string("joining into ") + e.what());
  }
  target.fd = file->fd();
  target.path = output;
  target.seekable = file->regular();
  std::string error;
  if (!module.join(inputs, target, &error)) {
    file->Discard();
    fail(error);
  }
  try {
    file->Commit();
  } catch (const SinkError& e) {
    throw SinkError(std::string("joining into ") + e.what());
  }
}

}  // namespace host::video
