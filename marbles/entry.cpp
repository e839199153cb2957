/*
 * Hands the command line and marbles::main to host::Run and returns its result.
 */
#include "host/run/run.h"
#include "marbles/marbles.h"

int main(int argc, char** argv) {
  return host::Run(argc, argv, "marbles", [] { return marbles::main(); });
}
