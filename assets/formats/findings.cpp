/*
 * Collects faults and warnings in one list, in the order they are noted; the queries pass over
 * warnings, so a file with warnings alone has no faults.
 */
#include "assets/formats/findings.h"

#include <algorithm>

namespace formats {

void Findings::Fault(std::string where, std::string what) {
  all_.push_back({Finding::Kind::kFault, std::move(where), std::move(what)});
}

void Findings::Warning(std::string where, std::string what) {
  all_.push_back({Finding::Kind::kWarning, std::move(where), std::move(what)});
}

bool Findings::HasFaults() const {
  return std::any_of(all_.begin(), all_.end(), [](const Finding& f) { return f.kind == Finding::Kind::kFault; });
}

std::string Findings::FirstFault() const {
  for (const Finding& f : all_) {
    // Without a place the message stands alone, with no colon before it.
    if (f.kind == Finding::Kind::kFault) return f.where.empty() ? f.what : f.where + ": " + f.what;
  }
  return {};
}

std::string AtByte(std::size_t offset) { return "byte " + std::to_string(offset); }

}  // namespace formats
