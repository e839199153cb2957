/*
 * Builds the table of commands once, on the first call, in the order the tool's help prints them.
 */
#include "tools/retrace-data/commands.h"

namespace rdata {

const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands{Model2TslCommand(), Tsl2ObjCommand(), Image2PcxCommand(), Pcx2PngCommand(),
                                             Xyz2DotCommand(), Dot2XyzCommand(), CheckCommand()};
  return commands;
}

}  // namespace rdata
