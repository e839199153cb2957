/*
 * Replays the motion of the object sequences and returns them as lists of poses, one per displayed
 * frame. A Recorder starts at the first pose, changes it in place and appends copies, so a move
 * carries on from where the previous one stopped. Positions are 16.16 fixed point, and the end
 * tests look at their whole part. The order of changing, showing and testing decides the frame
 * counts.
 */
#include "assets/objects/preview/sequences.h"

#include <cmath>
#include <functional>

namespace objects::preview {

namespace {

constexpr std::int32_t Units(int u) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(u) << 16); }
int IntPart(std::int32_t v) { return static_cast<std::int16_t>(v >> 16); }

// Passing a full turn restarts at exactly 0 and drops the excess: 716 + 5 gives 0, not 1. Negative
// angles are left as they are.
void Step(std::int16_t& angle, int by) {
  angle = static_cast<std::int16_t>(angle + by);
  if (angle >= 720) angle = 0;
}

class Recorder {
 public:
  explicit Recorder(Pose start) : pose(start) {}
  void Show() { poses.push_back(pose); }
  // Runs `change` then shows a frame, for as long as `more` holds after the frame.
  void Run(const std::function<void()>& change, const std::function<bool()>& more) {
    // The change comes before the frame and the test after it, so the start pose itself is not
    // recorded, and at least one frame is.
    do {
      change();
      Show();
    } while (more());
  }
  // Sets absolute angles, not wrapped by Step: 719 to 644 by -5 shows 16 frames, both ends
  // included.
  void Angles(std::int16_t Pose::*angle, int from, int to, int step) {
    for (int a = from; step > 0 ? a <= to : a >= to; a += step) {
      pose.*angle = static_cast<std::int16_t>(a);
      Show();
    }
  }
  Pose pose;
  std::vector<Pose> poses;
};

// Needs a negative dy, since the loop ends once Oy falls below -1024: from 1024 by -5 that takes
// 410 frames, the last at -1026.
std::vector<Pose> Diagonal(Pose start, int dx, int dy) {
  Recorder r(start);
  r.Run([&] { Step(r.pose.Ax, 4); Step(r.pose.Ay, 4); Step(r.pose.Az, 4); r.pose.Ox += Units(dx); r.pose.Oy += Units(dy); },
        [&] { return IntPart(r.pose.Oy) >= -1024; });
  return r.poses;
}

// From Ax 512 this shows 41 frames, the last at 717, and raises Oy by 820, so -800 ends at 20. Ax
// is then zeroed without a frame, ready for the next move.
std::vector<Pose> RiseAndTilt(Recorder& r) {
  r.Run([&] { r.pose.Ax = static_cast<std::int16_t>(r.pose.Ax + 5); r.pose.Oy += Units(20); },
        [&] { return r.pose.Ax <= 715; });
  r.pose.Ax = 0;
  return r.poses;
}

}  // namespace

// Changes the object in place, so a second call would shift it again. Shorter objects are shifted
// whole.
void ShiftCarPivot(formats::TslObject& object) {
  for (std::size_t i = 0; i < 165 && i < object.vertices.size(); i++) {
    object.vertices[i][0] = static_cast<std::int16_t>(object.vertices[i][0] - 400);
    object.vertices[i][2] = static_cast<std::int16_t>(object.vertices[i][2] + 200);
  }
}

std::vector<Sequence> ShowSequences() {
  std::vector<Sequence> show;
  {
    Recorder r({0, Units(-1280), Units(-1536), 0, 0, 0});
    r.Run([&] { Step(r.pose.Ay, 4); r.pose.Oy += Units(5); }, [&] { return IntPart(r.pose.Oy) < 0; });
    int counter = 0;
    // The counter is compared before it grows, so this turn on the spot lasts 211 frames.
    r.Run([&] { Step(r.pose.Ay, 4); }, [&] { return counter++ < 210; });
    r.Run([&] { Step(r.pose.Ay, 4); Step(r.pose.Ax, 4); r.pose.Ox -= Units(5); }, [&] { return IntPart(r.pose.Ox) > -1200; });
    show.push_back({"3dflag.tsl", r.poses});
  }
  {
    Recorder r({Units(3072), 0, Units(-4096), 0, 324, 513});
    r.Run([&] { Step(r.pose.Ax, 8); r.pose.Ox -= Units(15); r.pose.Oz += Units(10); },
          [&] { return IntPart(r.pose.Oz) <= -485; });
    show.push_back({"sphere.tsl", r.poses});
  }
  {
    Recorder r({0, Units(-800), Units(-720), 512, 0, 0});
    RiseAndTilt(r);
    r.Angles(&Pose::Ay, 719, 644, -5);
    r.Angles(&Pose::Ay, 640, 715, 5);
    r.Angles(&Pose::Ay, 0, 80, 5);
    r.Angles(&Pose::Ay, 80, 0, -5);
    // Run steps before it shows, so -5 makes its first frame Ay 0, the angle just shown.
    r.pose.Ay = -5;
    r.Run([&] { Step(r.pose.Ax, 5); Step(r.pose.Ay, 5); r.pose.Oy -= Units(5); }, [&] { return IntPart(r.pose.Oy) >= -800; });
    show.push_back({"head2.tsl", r.poses});
  }
  show.push_back({"star.tsl", Diagonal({Units(-1024), Units(1024), Units(-1024), 0, 0, 0}, 5, -5)});
  {
    Recorder r({Units(-1024), Units(-190), Units(-1512), 0, 0, 0});
    float tilt = 0.0f;
    r.Run([&] {
            Step(r.pose.Ay, 5);
            r.pose.Oz += Units(10);
            r.pose.Ox += Units(15);
            // Ax holds whole half degrees, so the fraction is kept here: 0.71 shows as 0, 1.43 as
            // 1, and the 57th frame's 40.7 as 40, from which the table below goes on at 39.
            tilt = static_cast<float>(tilt + 0.7142857f);
            r.pose.Ax = static_cast<std::int16_t>(tilt);
          },
          [&] { return IntPart(r.pose.Oz) <= -950; });
    for (int ax : {39, 33, 27, 21, 15, 9, 3, 0, 3, 6, 9, 12, 15, 18, 17, 11, 5, 0, 3, 6, 9, 9, 3}) {
      r.pose.Ax = static_cast<std::int16_t>(ax);
      r.Show();
    }
    r.pose.Ax = 3;
    r.pose.Az = 0;
    for (int n = 90; n >= 0; n -= 2) {
      // The constant is -1675 in 16.16, so Ox slides from -175 at n = 90 to -1675 at n = 0,
      // starting close to the -169 where the first move ended.
      r.pose.Ox = static_cast<std::int32_t>(std::sin(n * 3.14159265 / 180.0) * 1500.0 * 65536.0) +
                  static_cast<std::int32_t>(0xF9750000u);
      r.Show();
    }
    show.push_back({"countach.tsl", r.poses, true});
  }
  {
    Recorder r({Units(-1024), 0, Units(-1024), 0, 0, 0});
    r.Run([&] { Step(r.pose.Ax, 10); r.pose.Ox += Units(20); }, [&] { return IntPart(r.pose.Ox) <= 1024; });
    show.push_back({"football.tsl", r.poses});
  }
  {
    Recorder r({0, 0, Units(-1024), 0, 0, 0});
    int dx = -2;
    for (int frame = 0; frame < 500; frame++) {
      Step(r.pose.Az, 10);
      Step(r.pose.Ax, 10);
      r.pose.Ox += Units(dx);
      // The step after a turn moves back inside the 50-unit limit, so the direction flips once at
      // each end.
      if (IntPart(r.pose.Ox) <= -50 || IntPart(r.pose.Ox) >= 50) dx = -dx;
      r.Show();
    }
    show.push_back({"sword.tsl", r.poses});
  }
  {
    Recorder r({0, Units(720), Units(-1024), 75, 0, 0});
    r.Run([&] { Step(r.pose.Ay, 6); r.pose.Oy -= Units(5); }, [&] { return IntPart(r.pose.Oy) >= 0; });
    for (int frame = 0; frame < 500; frame++) {
      Step(r.pose.Ay, 6);
      r.Show();
    }
    r.Run([&] { Step(r.pose.Ay, 6); r.pose.Oy -= Units(5); }, [&] { return IntPart(r.pose.Oy) > -720; });
    show.push_back({"beer.tsl", r.poses});
  }
  show.push_back({"crook.tsl", Diagonal({Units(-1024), Units(1024), Units(-1024), 0, 0, 0}, 5, -5)});
  {
    Recorder r({0, Units(-1024), Units(-1024), 0, 0, 0});
    r.Run([&] { Step(r.pose.Ay, 8); r.pose.Oy += Units(5); }, [&] { return IntPart(r.pose.Oy) <= 1024; });
    show.push_back({"heart.tsl", r.poses});
  }
  show.push_back({"tripipe.tsl", Diagonal({Units(1024), Units(1024), Units(-1536), 0, 0, 0}, -5, -5)});
  {
    Recorder r({0, Units(-800), Units(-1024), 512, 0, 0});
    RiseAndTilt(r);
    r.Angles(&Pose::Ay, 719, 4, -5);
    r.pose.Ay = -1;
    r.Run([&] { Step(r.pose.Ax, 5); Step(r.pose.Ay, 5); r.pose.Oy += Units(5); }, [&] { return IntPart(r.pose.Oy) <= 1024; });
    show.push_back({"gundam.tsl", r.poses});
  }
  return show;
}

}  // namespace objects::preview
