// The twelve scenes of the show, in the order they play. Each loads its object, places it
// and moves and turns it frame by frame along a fixed path, then returns.
#pragma once

namespace facets {

void FlagSequence();
void SphereSequence();
void HeadSequence();
void StarSequence();
void CarSequence();
void FootballSequence();
void SwordSequence();
void BeerSequence();
void LetterJSequence();
void HeartSequence();
void TripipeSequence();
void MechHeadSequence();

}  // namespace facets
