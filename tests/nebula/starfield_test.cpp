// The starfield's frame update on a bound machine: streaming, turning, projection,
// colours, and the two-frames-back erase on the hidden page.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "nebula/nebula.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/xlib.h"

namespace nebula {
namespace {

using Point = std::pair<int, int>;

class StarfieldTest : public ::testing::Test {
 protected:
  StarfieldTest() : machine_(std::make_unique<pc::VirtualClock>()), scope_(machine_) {
    x_set_mode(X_MODE_320x240, 320);
    x_set_doublebuffer(240);
    CreateLookupTables();
    for (StarTYPE& star : Starfield) Park(star);
    XAngle = YAngle = ZAngle = 0;
    XRotation = YRotation = ZRotation = 0;  // angles stay where a test puts them
  }

  // A star far off to the side: never drawn, and its history lies off the window.
  static void Park(StarTYPE& star) {
    star = StarTYPE{};
    star.ox = IntToFixed(20000);
    star.ex1 = star.ex2 = -1000;
  }

  // Places star i so that after this frame's stream step it stands at (x, y, z).
  static void Place(int i, int x, int y, int z) {
    Starfield[i].ox = IntToFixed(x);
    Starfield[i].oy = IntToFixed(y - 30);
    Starfield[i].oz = IntToFixed(z);
  }

  std::uint8_t& At(WORD page, int x, int y) { return machine_.vga().Pixel(page, 80, x, y); }

  // Every non-black pixel of a page.
  std::set<Point> Lit(WORD page) {
    std::set<Point> lit;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x)
        if (At(page, x, y) != 0) lit.insert({x, y});
    return lit;
  }

  pc::Machine machine_;
  pc::MachineScope scope_;
};

TEST_F(StarfieldTest, StreamStepsBy30AndWrapsFrom700ToMinus700) {
  const struct {
    int before, after;
  } cases[] = {{669, 699}, {670, -700}, {680, -700}, {699, -700}, {-700, -670}, {0, 30}};
  for (const auto& c : cases) {
    Starfield[0].oy = IntToFixed(c.before);
    UpdateStarfield();
    EXPECT_EQ(Starfield[0].oy, IntToFixed(c.after)) << "from " << c.before;
  }
}

TEST_F(StarfieldTest, AnglesTurnHalfADegreeAFrameXAndYForwardZBackward) {
  XRotation = YRotation = ZRotation = 1;
  UpdateStarfield();
  EXPECT_EQ(XAngle, 1);
  EXPECT_EQ(YAngle, 1);
  EXPECT_EQ(ZAngle, 719);

  XAngle = YAngle = 719;
  ZAngle = 0;
  UpdateStarfield();
  EXPECT_EQ(XAngle, 0);
  EXPECT_EQ(YAngle, 0);
  EXPECT_EQ(ZAngle, 719);

  XRotation = 0;
  UpdateStarfield();
  EXPECT_EQ(XAngle, 0) << "a cleared flag holds its angle";
  EXPECT_EQ(YAngle, 1);
  EXPECT_EQ(ZAngle, 718);
}

TEST_F(StarfieldTest, InitStarfieldScattersWholeUnitsThroughTheCube) {
  dos::srand(1234);
  InitStarfield();
  EXPECT_EQ(XRotation, 1);
  EXPECT_EQ(YRotation, 1);
  EXPECT_EQ(ZRotation, 1);
  EXPECT_EQ(XAngle | YAngle | ZAngle, 0);
  bool negative = false, positive = false;
  for (const StarTYPE& star : Starfield) {
    EXPECT_EQ(star.color, 15);
    for (Fixedpoint c : {star.ox, star.oy, star.oz}) {
      EXPECT_EQ(c & 0xFFFF, 0);
      EXPECT_GE(FixedInt(c), -699);
      EXPECT_LE(FixedInt(c), 699);
      negative |= c < 0;
      positive |= c > 0;
    }
  }
  EXPECT_TRUE(negative && positive) << "both signs are drawn";
}

// With every angle 0 the stream runs along the depth axis and the field's z is the
// screen's vertical (up). A viewer distance of 1024 makes these divisions exact.
TEST_F(StarfieldTest, ProjectsAtAngleZero) {
  const struct {
    int x, y, z;
    int sx, sy, sz;
    bool drawn;
  } cases[] = {
      {0, 0, 0, 160, 120, -1024, true},
      {0, 500, 0, 160, 120, -524, true},
      {100, 0, 50, 145, 112, -1024, true},     // -14.6 and -7.3 round down
      {-100, 0, -50, 174, 127, -1024, true},   // 14.6 and 7.3 round down too
      {-1090, 0, 0, 319, 120, -1024, true},    // right edge
      {-1093, 0, 0, 320, 120, -1024, false},   // just past it
      {1092, 0, 0, 0, 120, -1024, true},       // left edge
      {1093, 0, 0, -1, 120, -1024, false},     // just past it
      {0, 0, -900, 160, 251, -1024, false},    // below the window
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "star " << c.x << "," << c.y << "," << c.z);
    At(HiddenPageOffs, 160, 120) = 0;
    Park(Starfield[0]);
    Place(0, c.x, c.y, c.z);
    UpdateStarfield();
    EXPECT_EQ(Starfield[0].sx, c.sx);
    EXPECT_EQ(Starfield[0].sy, c.sy);
    EXPECT_EQ(Starfield[0].sz, c.sz);
    const std::set<Point> lit = Lit(HiddenPageOffs);
    if (c.drawn) {
      EXPECT_EQ(lit, (std::set<Point>{{c.sx, c.sy}}));
    } else {
      EXPECT_TRUE(lit.empty());
    }
    for (const Point& p : lit) At(HiddenPageOffs, p.first, p.second) = 0;
  }
}

// At XAngle 270 degrees the field's z becomes depth (times 65535/65536), so a star can
// be put at any depth on the line of sight.
TEST_F(StarfieldTest, ColourFollowsDepth) {
  XAngle = 540;
  const struct {
    int z, sz, colour;
  } cases[] = {
      {1024, -1, 31}, {0, -1024, 25}, {-500, -1524, 23}, {-1192, -2216, 19}, {-1212, -2236, 18},
  };
  for (const auto& c : cases) {
    Place(0, 0, 0, c.z);
    UpdateStarfield();
    EXPECT_EQ(Starfield[0].sz, c.sz) << "z " << c.z;
    EXPECT_EQ(At(HiddenPageOffs, 160, 120), c.colour) << "z " << c.z;
    At(HiddenPageOffs, 160, 120) = 0;
  }
}

TEST_F(StarfieldTest, StarsAtOrBehindTheViewerAreNotDrawnButEnterTheHistory) {
  XAngle = 540;
  const struct {
    int x, z, sz;
  } cases[] = {
      {0, 1025, 0},    // 0 <= d < 1: nothing is divided
      {10, 1100, 75},  // behind: projects into the window, mirrored
  };
  for (const auto& c : cases) {
    Place(0, c.x, 0, c.z);
    UpdateStarfield();
    EXPECT_EQ(Starfield[0].sz, c.sz);
    EXPECT_EQ(Starfield[0].ez1, c.sz);
    EXPECT_TRUE(Lit(HiddenPageOffs).empty()) << "z " << c.z;
  }
  // The star behind lands in the window; its pixel there is erased two frames later.
  const int x = Starfield[0].ex1, y = Starfield[0].ey1;
  ASSERT_TRUE(x >= 0 && x < 320 && y >= 0 && y < 240);
  const WORD page = HiddenPageOffs;
  At(page, x, y) = 9;
  x_page_flip(0, 0);
  UpdateStarfield();
  x_page_flip(0, 0);
  ASSERT_EQ(HiddenPageOffs, page);
  UpdateStarfield();
  EXPECT_EQ(At(page, x, y), 0);
}

// d just below 0: the quotient would leave the 32-bit range. The star is not drawn; one
// on the same plane whose quotient fits still is.
TEST_F(StarfieldTest, StarAlmostInTheViewersPlaneIsSkippedWhenItsQuotientOverflows) {
  XAngle = 540;
  Place(0, -600, 0, 1024);  // d = -1/64, x / d = 38400: too large
  Place(1, 0, 0, 1024);    // d = -1/64, x / d = 0
  UpdateStarfield();
  EXPECT_EQ(Starfield[0].sz, -1);
  EXPECT_EQ(Starfield[0].ez1, -1);
  EXPECT_EQ(Lit(HiddenPageOffs), (std::set<Point>{{160, 120}}));
  EXPECT_EQ(At(HiddenPageOffs, 160, 120), 31);
}

TEST_F(StarfieldTest, ErasesTheRecordedPixelOfTwoFramesBackOnlyInsideTheWindow) {
  const WORD page = HiddenPageOffs;
  const struct {
    int x, y;
    bool erased;
  } cases[] = {
      {0, 0, true}, {319, 239, true}, {37, 201, true},
      {320, 0, false},  // would wrap to (0, 1) on an unclipped write
      {-1, 5, false},  {10, -1, false}, {10, 240, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
    Park(Starfield[3]);
    Starfield[3].ex2 = static_cast<std::int16_t>(c.x);
    Starfield[3].ey2 = static_cast<std::int16_t>(c.y);
    // Mark the pixel itself and every neighbour an unclipped write could reach.
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) At(page, x, y) = 7;
    UpdateStarfield();
    const std::set<Point> cleared = [&] {
      std::set<Point> s;
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
          if (At(page, x, y) == 0) s.insert({x, y});
      return s;
    }();
    if (c.erased) {
      EXPECT_EQ(cleared, (std::set<Point>{{c.x, c.y}}));
    } else {
      EXPECT_TRUE(cleared.empty());
    }
  }
}

TEST_F(StarfieldTest, FirstTwoFramesEraseTheOriginOnBothPages) {
  for (StarTYPE& star : Starfield) star.ex2 = star.ey2 = star.ex1 = star.ey1 = 0;
  At(0, 0, 0) = 5;
  At(19200, 0, 0) = 5;
  UpdateStarfield();
  x_page_flip(0, 0);
  UpdateStarfield();
  EXPECT_EQ(At(0, 0, 0), 0);
  EXPECT_EQ(At(19200, 0, 0), 0);
}

// A star moving onto the pixel another star left two frames ago keeps it: all erasing
// comes before all drawing, whatever the stars' order.
TEST_F(StarfieldTest, OldPixelOfOneStarNeverWipesTheNewPixelOfAnother) {
  Place(0, 0, 0, 0);  // lands on (160, 120)
  Starfield[1].ex2 = 160;
  Starfield[1].ey2 = 120;
  UpdateStarfield();
  EXPECT_EQ(At(HiddenPageOffs, 160, 120), 25);
}

// The real scattered field, turning, over several hundred frames: after each update the
// page drawn on holds exactly the stars of that frame, in the star colours.
TEST_F(StarfieldTest, EachPageHoldsOnlyItsOwnFramesStars) {
  dos::srand(99);
  for (StarTYPE& star : Starfield) star = StarTYPE{};
  InitStarfield();
  for (int frame = 0; frame < 400; ++frame) {
    UpdateStarfield();
    std::set<Point> expected;
    for (const StarTYPE& star : Starfield)
      if (star.sx >= 0 && star.sx < 320 && star.sy >= 0 && star.sy < 240 && star.sz <= -1)
        expected.insert({star.sx, star.sy});
    const std::set<Point> lit = Lit(HiddenPageOffs);
    ASSERT_EQ(lit, expected) << "frame " << frame;
    for (const Point& p : lit) {
      const int colour = At(HiddenPageOffs, p.first, p.second);
      ASSERT_GE(colour, 18);
      ASSERT_LE(colour, 31);
    }
    x_page_flip(0, 0);
  }
}

}  // namespace
}  // namespace nebula
