/*
 * Hands curtain::main to host::Run as a callback; Run's result becomes the exit status.
 */
#include "curtain/curtain.h"
#include "host/run/run.h"

int main(int argc, char** argv) {
  return host::Run(argc, argv, "curtain", [] { return curtain::main(); });
}
