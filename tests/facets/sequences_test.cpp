// The twelve scenes: how many frames each shows, and the paths and angles along which
// they move the object, frame by frame as the flips see them.
#include <vector>

#include "common/lookup_tables.h"
#include "facets/sequences.h"
#include "tests/facets/facets_fixture.h"

namespace facets {
namespace {

struct Shown {
  Fixedpoint ox, oy, oz;
  std::int16_t ax, ay, az;
  pc::Ticks at;  // when the flip began
};

const std::vector<std::string>& kObjectFiles = test_support::ShowDataFiles("facets");

class SequenceTest : public FacetsTest {
 protected:
  SequenceTest()
      : cwd_((WriteObjects(), dir_.path())), recorder_([this] {
          frames_.push_back({Object.Ox, Object.Oy, Object.Oz, Object.Ax, Object.Ay, Object.Az, machine_.clock().Now()});
        }) {
    machine_.SetEventSource(&recorder_);
  }
  ~SequenceTest() override { machine_.SetEventSource(nullptr); }

  void WriteObjects() {
    for (const std::string& name : kObjectFiles) test_support::WriteFile(dir_ / name, Cube(50).Bytes());
  }

  // Runs one scene and returns what each of its frames showed.
  std::vector<Shown> Run(void (*sequence)()) {
    frames_.clear();
    sequence();
    return frames_;
  }

  test_support::TempDir dir_;
  WorkingDirectory cwd_;
  FlipRecorder recorder_;
  std::vector<Shown> frames_;
};

std::vector<int> Angles(const std::vector<Shown>& f, std::size_t from, std::size_t count,
                        std::int16_t Shown::*angle) {
  std::vector<int> v;
  for (std::size_t i = from; i < from + count && i < f.size(); i++) v.push_back(f[i].*angle);
  return v;
}
std::vector<int> Steps(int first, int last, int step) {
  std::vector<int> v;
  for (int a = first; step > 0 ? a <= last : a >= last; a += step) v.push_back(a);
  return v;
}

struct Scene {
  const char* name;
  void (*run)();
  std::size_t frames;
  int ox, oy, oz;  // integer parts shown in the last frame
};

TEST_F(SequenceTest, EachSceneShowsItsFramesAndEndsWhereItsPathEnds) {
  const Scene scenes[] = {
      {"flag", FlagSequence, 707, -1200, 0, -1536},
      {"sphere", SphereSequence, 362, -2358, 0, -476},
      {"head", HeadSequence, 272, 0, -805, -720},
      {"star", StarSequence, 410, 1026, -1026, -1024},
      {"car", CarSequence, 126, -1675, -190, -942},
      {"football", FootballSequence, 103, 1036, 0, -1024},
      {"sword", SwordSequence, 500, 0, 0, -1024},
      {"beer", BeerSequence, 788, 0, -720, -1024},
      {"letter J", LetterJSequence, 410, 1026, -1026, -1024},
      {"heart", HeartSequence, 410, 0, 1026, -1024},
      {"tripipe", TripipeSequence, 410, -1026, -1026, -1536},
      {"mech head", MechHeadSequence, 386, 0, 1025, -1024},
  };
  std::size_t total = 0;
  for (const Scene& s : scenes) {
    SCOPED_TRACE(s.name);
    const std::vector<Shown> f = Run(s.run);
    ASSERT_EQ(f.size(), s.frames);
    EXPECT_EQ(FixedInt(f.back().ox), s.ox);
    EXPECT_EQ(FixedInt(f.back().oy), s.oy);
    EXPECT_EQ(FixedInt(f.back().oz), s.oz);
    for (const Shown& shown : f) {
      ASSERT_TRUE(shown.ax >= 0 && shown.ax < 720 && shown.ay >= 0 && shown.ay < 720 && shown.az >= 0 &&
                  shown.az < 720)
          << "angles " << shown.ax << " " << shown.ay << " " << shown.az;
    }
    total += f.size();
  }
  EXPECT_EQ(total, 4884u);
}

TEST_F(SequenceTest, FlagHoldsStillFor211FramesBetweenRisingAndLeaving) {
  const std::vector<Shown> f = Run(FlagSequence);
  ASSERT_EQ(f.size(), 707u);
  EXPECT_EQ(f[254].oy, IntToFixed(-5));
  for (std::size_t i = 255; i <= 466; i++) ASSERT_TRUE(f[i].oy == 0 && f[i].ox == 0) << "frame " << i;
  EXPECT_EQ(f[467].ox, IntToFixed(-5));
  EXPECT_EQ(f[467].ax, 4);  // Ax starts turning with the last phase
  EXPECT_EQ(f[466].ax, 0);
}

TEST_F(SequenceTest, HeadTipsUpShakesAndTurnsAroundTheFullCircle) {
  const std::vector<Shown> f = Run(HeadSequence);
  ASSERT_EQ(f.size(), 272u);
  EXPECT_EQ(Angles(f, 0, 41, &Shown::ax), Steps(517, 717, 5));
  EXPECT_EQ(f[40].oy, IntToFixed(20));
  EXPECT_EQ(Angles(f, 41, 16, &Shown::ay), Steps(719, 644, -5));
  EXPECT_EQ(Angles(f, 57, 16, &Shown::ay), Steps(640, 715, 5));
  EXPECT_EQ(Angles(f, 73, 17, &Shown::ay), Steps(0, 80, 5));
  EXPECT_EQ(Angles(f, 90, 17, &Shown::ay), Steps(80, 0, -5));
  for (std::size_t i = 41; i < 107; i++) ASSERT_EQ(f[i].ax, 0);

  // The last phase starts from Ax 0 and Ay -5, and both step by 5 around the turn.
  EXPECT_EQ(f[107].ax, 5);
  EXPECT_EQ(f[107].ay, 0);
  std::vector<int> ax = Angles(f, 107, 165, &Shown::ax), ay = Angles(f, 107, 165, &Shown::ay);
  for (std::size_t i = 1; i < ax.size(); i++) {
    ASSERT_EQ(ax[i], ax[i - 1] == 715 ? 0 : ax[i - 1] + 5);
    ASSERT_EQ(ay[i], ay[i - 1] == 715 ? 0 : ay[i - 1] + 5);
  }
  EXPECT_EQ(ax[142], 715);
  EXPECT_EQ(ax[143], 0);
  EXPECT_EQ(ay[143], 715);
  EXPECT_EQ(ay[144], 0);
}

TEST_F(SequenceTest, CarTiltsRocksPausesAndSlidesOnASine) {
  const std::vector<Shown> f = Run(CarSequence);
  ASSERT_EQ(f.size(), 126u);
  // Ax follows the single-precision sum of 0.7142857, truncated.
  EXPECT_EQ(Angles(f, 0, 12, &Shown::ax), (std::vector<int>{0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 7, 8}));
  EXPECT_EQ(f[56].ax, 40);
  EXPECT_EQ(f[56].ay, 285);
  EXPECT_EQ(FixedInt(f[56].ox), -169);
  EXPECT_EQ(Angles(f, 57, 23, &Shown::ax),
            (std::vector<int>{39, 33, 27, 21, 15, 9, 3, 0, 3, 6, 9, 12, 15, 18, 17, 11, 5, 0, 3, 6, 9, 9, 3}));

  // The last rocking frame stays on for its retrace and then one second more; the next
  // flip lands on the retrace after that, 61 retraces on.
  EXPECT_EQ(f[79].at - f[78].at, pc::kTicksPerFrame);
  EXPECT_EQ(f[80].at - f[79].at, pc::kTicksPerFrame + 1000 * pc::kTicksPerMs);
  EXPECT_EQ(f[81].at - f[79].at, 61 * pc::kTicksPerFrame);

  for (std::size_t i = 80; i < 126; i++) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    ASSERT_EQ(f[i].ax, 3);
    ASSERT_EQ(f[i].az, 0);
    ASSERT_EQ(f[i].ay, 285);
    ASSERT_EQ(f[i].oz, f[79].oz);
  }
  // 1500 sin(90 degrees) with the short pi is a hair below 1500: the car starts a
  // sixteenth of a millionth of a unit left of -175, and ends at exactly -1675.
  EXPECT_EQ(f[80].ox, -11468801);
  EXPECT_EQ(f[125].ox, static_cast<Fixedpoint>(0xF9750000u));
  for (std::size_t i = 81; i < 126; i++) ASSERT_LT(f[i].ox, f[i - 1].ox);
}

TEST_F(SequenceTest, CarShiftsTheFirst165VerticesOfWhateverIsLoaded) {
  Run(CarSequence);
  EXPECT_EQ(Object.Vertex[0].Vox, IntToFixed(-50 - 400));
  EXPECT_EQ(Object.Vertex[0].Voz, IntToFixed(-50 + 200));
  std::filesystem::remove("countach.tsl");
  testing::internal::CaptureStdout();
  Run(CarSequence);  // the missing file leaves the shifted car, which shifts once more
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nCannot open input file.\n");
  EXPECT_EQ(Object.Vertex[0].Vox, IntToFixed(-50 - 800));
  EXPECT_EQ(Object.Vertex[164].Voz, IntToFixed(400));  // beyond the cube's 8: shifted anyway
}

TEST_F(SequenceTest, SwordSwingsBetweenMinusAndPlusFifty) {
  const std::vector<Shown> f = Run(SwordSequence);
  ASSERT_EQ(f.size(), 500u);
  for (const Shown& s : f) ASSERT_TRUE(FixedInt(s.ox) >= -50 && FixedInt(s.ox) <= 50);
  EXPECT_EQ(FixedInt(f[0].ox), -2);
  EXPECT_EQ(FixedInt(f[24].ox), -50);
  EXPECT_EQ(FixedInt(f[25].ox), -48);
  EXPECT_EQ(FixedInt(f[74].ox), 50);
  EXPECT_EQ(FixedInt(f[124].ox), -50);
  EXPECT_EQ(f[499].ox, 0);
  EXPECT_EQ(f[0].ax, 10);
  EXPECT_EQ(f[0].az, 10);
  EXPECT_EQ(f[71].ax, 0);  // 72 steps of 10 make the full turn
}

TEST_F(SequenceTest, BeerSinksSpinsThenSinksOutOfView) {
  const std::vector<Shown> f = Run(BeerSequence);
  ASSERT_EQ(f.size(), 788u);
  EXPECT_EQ(f[144].oy, IntToFixed(-5));
  EXPECT_EQ(f[644].oy, IntToFixed(-5));
  EXPECT_EQ(f[645].oy, IntToFixed(-10));
  for (std::size_t i = 1; i < f.size(); i++) ASSERT_EQ(f[i].ay, f[i - 1].ay == 714 ? 0 : f[i - 1].ay + 6);
}

TEST_F(SequenceTest, MechHeadTurnsRoundOnceThenOnFromFour) {
  const std::vector<Shown> f = Run(MechHeadSequence);
  ASSERT_EQ(f.size(), 386u);
  EXPECT_EQ(Angles(f, 0, 41, &Shown::ax), Steps(517, 717, 5));
  EXPECT_EQ(Angles(f, 41, 144, &Shown::ay), Steps(719, 4, -5));
  EXPECT_EQ(Angles(f, 185, 3, &Shown::ay), (std::vector<int>{4, 9, 14}));
  EXPECT_EQ(Angles(f, 185, 2, &Shown::ax), (std::vector<int>{5, 10}));
  EXPECT_EQ(f[185 + 143].ay, 719);
  EXPECT_EQ(f[185 + 144].ay, 0);
}

TEST_F(SequenceTest, StarAndLetterJTumbleOnAllThreeAxes) {
  for (void (*sequence)() : {StarSequence, LetterJSequence}) {
    const std::vector<Shown> f = Run(sequence);
    ASSERT_EQ(f.size(), 410u);
    EXPECT_EQ(f[0].ax, 4);
    EXPECT_EQ(f[0].ay, 4);
    EXPECT_EQ(f[0].az, 4);
    EXPECT_EQ(f[179].az, 0);
    EXPECT_EQ(FixedInt(f[408].oy), -1021);
  }
}

}  // namespace
}  // namespace facets
