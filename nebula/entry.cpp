/*
 * Hands the command line and nebula::main to host::Run and returns its result.
 */
#include "host/run/run.h"
#include "nebula/nebula.h"

int main(int argc, char** argv) {
  return host::Run(argc, argv, "nebula", [] { return nebula::main(); });
}
