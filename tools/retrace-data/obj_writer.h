// Writing an object of the polygon show as a Wavefront OBJ model (and its MTL file), in
// the axes and winding that model2tsl reads back to the same object.
#pragma once

#include <string>

#include "tools/retrace-data/formats.h"
#include "tools/retrace-data/mesh_to_tsl.h"

namespace rdata {

// `source` names the object file in the header comment; `mtl_name` is the material
// file's name for `mtllib` (empty: no mtllib line). Materials are named ramp1 to ramp15.
std::string WriteObj(const TslObject& object, UpAxis up, const std::string& source, const std::string& mtl_name);

// One material per ramp the object uses, each with the ramp's middle colour as Kd.
std::string WriteMtl(const TslObject& object, const std::string& source);

}  // namespace rdata
