#include "tools/retrace-data/commands.h"

namespace rdata {

// The page's tool: every command but pcx2png, since the page shows pictures itself and this
// build has no PNG encoder.
const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands{Model2TslCommand(), Tsl2ObjCommand(), Image2PcxCommand(),
                                             Xyz2DotCommand(), Dot2XyzCommand(), CheckCommand()};
  return commands;
}

}  // namespace rdata
