// A capture receives every displayed frame and is finished exactly once, whichever way
// the run ends, so that what it wrote is whole.
#pragma once

#include "pc/frame.h"

namespace host {

class Capture : public pc::FrameSink {
 public:
  // Completes the output; throws SinkError when it could not be completed.
  virtual void Finish() {}
};

}  // namespace host
