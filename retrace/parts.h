// The parts of the show, in the order they play.
#pragma once

#include <string>
#include <vector>

namespace retrace {

struct PartInfo {
  const char* name;
  const char* what;
};

const std::vector<PartInfo>& ShowParts();
// The part of that name, or null.
const PartInfo* FindPart(const std::string& name);

}  // namespace retrace
