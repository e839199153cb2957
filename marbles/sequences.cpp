#include "marbles/sequences.h"

#include "marbles/balls.h"
#include "marbles/frame.h"
#include "pc/dos.h"
#include "pc/xlib.h"

namespace marbles {

std::int32_t first_time, second_time;

void AdvanceAngle(std::int16_t& angle, std::int16_t step) {
  angle = static_cast<std::int16_t>(angle + step);
  if (angle >= 720) angle = static_cast<std::int16_t>(angle - 720);
}

namespace {

void Begin(const char* filename) {
  LoadObject(filename);  // on failure the previous object plays on
  InitSortList();
}

void StartClock() { first_time = dos::time(nullptr); }

// Draws the frame, shows it at the next retrace and reads the clock.
void ShowFrame() {
  UpdateBalls();
  x_page_flip(0, 0);
  second_time = dos::time(nullptr);
}

bool TimeIsUp() { return dos::difftime(second_time, first_time) > kSequenceSeconds; }

}  // namespace

void ManSequence() {
  Begin("man.dot");
  StartClock();
  do {
    AdvanceAngle(XAngle, 6);
    AdvanceAngle(YAngle, 4);
    AdvanceAngle(ZAngle, 3);
    ShowFrame();
  } while (!TimeIsUp());
}

void CoilSequence() {
  Begin("coil.dot");
  XAngle = 0;
  YAngle = 0;
  ZAngle = 0;
  StartClock();
  do {
    AdvanceAngle(XAngle, 6);
    AdvanceAngle(YAngle, 6);
    ShowFrame();
  } while (!TimeIsUp());
}

// Goes on from the angles where the coil stopped.
void SphereSequence() {
  Begin("sphere.dot");
  StartClock();
  do {
    AdvanceAngle(XAngle, 6);
    AdvanceAngle(YAngle, 6);
    AdvanceAngle(ZAngle, 6);
    ShowFrame();
  } while (!TimeIsUp());
}

void EmblemSequence() {
  Begin("emblem.dot");
  XAngle = 360;
  YAngle = 360;
  ZAngle = 0;
  StartClock();
  do {
    AdvanceAngle(XAngle, 8);
    AdvanceAngle(YAngle, 8);
    ShowFrame();
  } while (!TimeIsUp());
}

}  // namespace marbles
