// retrace-data: bring your own objects, balls and pictures to the show.
#include <iostream>
#include <string>
#include <vector>

#include "tools/retrace-data/commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = rdata::RunTool(args, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
