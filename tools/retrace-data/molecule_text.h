// Molecules as chemistry programs write them, read as point lists (each atom a ball):
// XYZ files (a count of atoms, a comment line, then "C x y z" per atom; several frames one
// after the other) and PDB files (ATOM and HETATM records in fixed columns, MODEL after
// MODEL). Of several frames or models the first is taken, and noted.
#pragma once

#include <string>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/xyz_text.h"

namespace rdata {

// True when the text starts as a chemistry XYZ file does: a line holding only a count,
// a comment line, then a line of an element and three numbers.
bool IsChemistryXyz(const std::string& text);

// The atoms of the first frame. DataError "line N: ..." for a line that is no atom, or a
// frame with fewer atoms than its count.
PointList ParseChemistryXyz(const std::string& text, Findings& notes);

// The atoms (ATOM and HETATM records) of the first model. DataError "line N: ..." for a
// record whose coordinates are not numbers, and for a file without atoms.
PointList ParsePdb(const std::string& text, Findings& notes);

}  // namespace rdata
