/*
 * Passes epilogue::main to host::Run as a callback and exits with Run's result.
 */
#include "epilogue/scroller.h"
#include "host/run/run.h"

int main(int argc, char** argv) {
  return host::Run(argc, argv, "epilogue", [] { return epilogue::main(); });
}
