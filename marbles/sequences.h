// The four ball objects, each turning at its own steps for ten seconds of wall-clock time.
#pragma once

#include <cstdint>

namespace marbles {

// Wall-clock seconds: the start of the running sequence and the time after its last frame.
extern std::int32_t first_time, second_time;

// A sequence ends at the first frame after more than this many seconds.
inline constexpr float kSequenceSeconds = 10.0f;

// One step of an angle; a result of 720 or more is brought back by a full turn.
void AdvanceAngle(std::int16_t& angle, std::int16_t step);

void ManSequence();
void CoilSequence();
void SphereSequence();
void EmblemSequence();

}  // namespace marbles
