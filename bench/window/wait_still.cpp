/*
 * Runs the colour-bar wait through host::Run, its palette left unmoving.
 */
#include "bench/window/waiting_program.h"
#include "host/run/run.h"

int main(int argc, char** argv) {
  return host::Run(argc, argv, "wait-still", [] { return waiting_program::main(false); });
}
