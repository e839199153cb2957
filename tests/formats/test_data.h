// Small builders of the show's binary files, and looks at what a reader found, for tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "assets/formats/findings.h"

namespace formats_test {

// A broken file and one thing its reader must find in it, for tables of cases.
struct BrokenFile {
  const char* name;
  std::vector<std::uint8_t> bytes;
  formats::Finding::Kind kind;
  const char* where;
  const char* what;
};

inline std::vector<std::uint8_t> Words(std::initializer_list<int> words) {
  std::vector<std::uint8_t> bytes;
  for (int w : words) {
    const auto u = static_cast<std::uint16_t>(w);
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

// Every finding as "fault|warning: where: what", one per line, for failure messages.
inline std::string Describe(const formats::Findings& findings) {
  std::string text;
  for (const formats::Finding& f : findings.All()) {
    text += (f.kind == formats::Finding::Kind::kFault ? "fault: " : "warning: ") + f.where + ": " + f.what + "\n";
  }
  return text;
}

// True when some finding of the kind has `where` beginning with `where` and `what`
// containing `what`.
inline bool Has(const formats::Findings& findings, formats::Finding::Kind kind, const std::string& where, const std::string& what) {
  for (const formats::Finding& f : findings.All()) {
    if (f.kind == kind && f.where.rfind(where, 0) == 0 && f.what.find(what) != std::string::npos) return true;
  }
  return false;
}

inline int CountFaults(const formats::Findings& findings) {
  int n = 0;
  for (const formats::Finding& f : findings.All()) n += f.kind == formats::Finding::Kind::kFault ? 1 : 0;
  return n;
}

}  // namespace formats_test
