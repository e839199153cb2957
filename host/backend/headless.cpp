// The null backend (headless): no window, no input but scripted keys; the virtual clock
// runs as fast as the machine allows.
#include "host/backend/backend.h"

namespace host {

namespace {

class HeadlessBackend final : public Backend {
 public:
  std::unique_ptr<pc::Clock> MakeClock() override { return std::make_unique<pc::VirtualClock>(); }
  pc::FrameSink* display() override { return nullptr; }
  pc::EventSource* events() override { return nullptr; }
};

}  // namespace

std::unique_ptr<Backend> OpenHeadlessBackend(const BackendRequest&, std::string*) {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace host
