// Writes the options fuzzer's dictionary: every option's name from the option table, and
// the shapes of their values.
//   make_options_dictionary FILE
#include <cstdio>
#include <string>

#include "host/options/option_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_options_dictionary FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs("# Host options and the shapes of their values.\n", out);
  for (const host::OptionEntry& entry : host::OptionTable())
    std::fprintf(out, "\"%.*s\"\n", static_cast<int>(entry.name.size()), entry.name.data());
  for (const char* shape : {"=", ",", "@", ".", "\\x00", "16", "1099511627776", "fast", "share", "lossless",
                            ".mp4", ".mkv", "-"})
    std::fprintf(out, "\"%s\"\n", shape);
  return std::fclose(out) == 0 ? 0 : 1;
}
