// Small builders of the show's binary files for the tool's tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/retrace-data/findings.h"

namespace rdata_test {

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
inline std::string Describe(const rdata::Findings& findings) {
  std::string text;
  for (const rdata::Finding& f : findings.All()) {
    text += (f.kind == rdata::Finding::Kind::kFault ? "fault: " : "warning: ") + f.where + ": " + f.what + "\n";
  }
  return text;
}

// True when some finding of the kind has `where` beginning with `where` and `what`
// containing `what`.
inline bool Has(const rdata::Findings& findings, rdata::Finding::Kind kind, const std::string& where, const std::string& what) {
  for (const rdata::Finding& f : findings.All()) {
    if (f.kind == kind && f.where.rfind(where, 0) == 0 && f.what.find(what) != std::string::npos) return true;
  }
  return false;
}

inline int CountFaults(const rdata::Findings& findings) {
  int n = 0;
  for (const rdata::Finding& f : findings.All()) n += f.kind == rdata::Finding::Kind::kFault ? 1 : 0;
  return n;
}

}  // namespace rdata_test
