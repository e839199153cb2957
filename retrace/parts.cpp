/*
 * Keeps the table of parts and finds entries in it by exact name; the table is built on first use
 * and lasts until the program ends.
 */
#include "retrace/parts.h"

namespace retrace {

const std::vector<PartInfo>& ShowParts() {
  static const std::vector<PartInfo> parts = {
      {"curtain", "two pictures, each faded in from black, held five seconds, faded out"},
      {"facets", "twelve scenes of flat-shaded 3D polygon objects"},
      {"marbles", "four objects built of shaded balls, ten seconds each"},
      {"nebula", "a turning cube of thirty stars streaming toward the viewer"},
      {"epilogue", "the credits, scrolled up the screen until a key is pressed"},
  };
  return parts;
}

const PartInfo* FindPart(const std::string& name) {
  // Taken by reference, so that the address returned is the table entry's and not a loop copy's.
  for (const PartInfo& p : ShowParts())
    if (name == p.name) return &p;
  return nullptr;
}

}  // namespace retrace
