/*
 * Hands facets::main to host::Run, whose result becomes the exit status.
 */
#include "facets/facets.h"
#include "host/run/run.h"

int main(int argc, char** argv) {
  return host::Run(argc, argv, "facets", [] { return facets::main(); });
}
