// The show's data formats as the tool speaks them throughout: their limits, records,
// readers and encoders, and the findings the readers note, named without their namespace.
#pragma once

#include "assets/formats/dot.h"
#include "assets/formats/findings.h"
#include "assets/formats/pcx.h"
#include "assets/formats/tsl.h"

namespace rdata {

using formats::DataError;  // bad data or a failed write: exit status 1
using formats::Finding;
using formats::Findings;

using formats::EncodeTsl;
using formats::kMaxObjectPolygons;
using formats::kMaxObjectVertices;
using formats::kMaxPolygonCorners;
using formats::PolygonPlace;
using formats::ReadTsl;
using formats::TslObject;
using formats::TslPolygon;
using formats::TslReading;

using formats::Ball;
using formats::CheckBallDistances;
using formats::DotReading;
using formats::EncodeDot;
using formats::kMaxBalls;
using formats::ReadDot;

using formats::EncodePcx;
using formats::kPictureHeight;
using formats::kPictureWidth;
using formats::PcxReading;
using formats::Picture;
using formats::ReadPcx;

}  // namespace rdata
