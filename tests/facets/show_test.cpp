// The whole show, run in-process on the virtual clock: every displayed frame must be
// exactly that frame's polygons drawn on a black page, so the erase boxes leave no trace
// of any earlier frame, within a scene and across scenes. And the real executable, run
// with no object files at all.
#include <algorithm>
#include <map>
#include <sstream>

#include "facets/facets.h"
#include "facets/palette.h"
#include "tests/facets/facets_fixture.h"

namespace facets {
namespace {

const std::vector<std::string>& kObjectFiles = test_support::ShowDataFiles("facets");

constexpr int kFramesDrawn = 4884;
// Besides the drawn frames the display shows two frames while the palette loads and 59
// more while the car pauses for a second; the last drawn frame is flipped on the retrace
// at which the program leaves for text mode, so it is never shown.
constexpr int kFramesDisplayed = 2 + kFramesDrawn - 1 + 59;

// Watches the show: at every flip it redraws the frame just drawn, from the show's own
// globals, on a black page of a scratch machine; at every composed frame it compares the
// picture on screen with the redrawing of the page shown.
class Replay : public pc::FrameSink, public pc::EventSource {
 public:
  Replay() : scratch_(std::make_unique<pc::VirtualClock>()) {
    // The scratch machine's kit is set up as the show sets up its own.
    pc::MachineScope scope(scratch_);
    x_set_mode(X_MODE_320x240, 320);
    x_set_doublebuffer(240);
    x_set_cliprect(0, 0, 79, 239);
    expected_[0].assign(pc::kScreenPixels, 0);
    expected_[19200].assign(pc::kScreenPixels, 0);
  }

  void Pump(pc::Machine&) override {
    if (VisiblePageOffs == last_visible_) return;
    last_visible_ = VisiblePageOffs;
    ++flips;
    pc::MachineScope scope(scratch_);
    x_rect_fill(0, 0, 320, 240, 0, 0);
    for (int i = 0; i < NumOfSortedPolygons; i++) {
      const PolygonTYPE& p = Object.Polygon[PolygonOrderList[i]];
      const VertexTYPE& a = Object.Vertex[p.Vertex[0]];
      for (int j = 1; j + 1 < p.NumOfVertices; j++) {
        const VertexTYPE& b = Object.Vertex[p.Vertex[j]];
        const VertexTYPE& c = Object.Vertex[p.Vertex[j + 1]];
        x_triangle(a.Vsx, a.Vsy, b.Vsx, b.Vsy, c.Vsx, c.Vsy, static_cast<unsigned>(p.shadedcolor), 0);
      }
    }
    const auto& memory = scratch_.vga().memory();
    expected_[VisiblePageOffs].assign(memory.begin(), memory.begin() + pc::kScreenPixels);
    if (NumOfSortedPolygons > 0) ++frames_with_polygons;
  }

  void OnFrame(const pc::Frame& frame) override {
    ++displayed;
    const auto page = expected_.find(frame.start);
    if (page == expected_.end()) {
      Fault(frame, "shows a start address that is no page");
      return;
    }
    if (!std::equal(frame.pixels.begin(), frame.pixels.end(), page->second.begin()))
      Fault(frame, "differs from its polygons drawn on a black page");
    for (int y = 0; y < 240; y++)
      for (int x = 316; x < 320; x++)
        if (frame.pixels[y * 320 + x] != 0) return Fault(frame, "paints a column right of 315");
    if (frame.index >= 2 && !std::equal(frame.dac.begin(), frame.dac.end(), tessel10palette.begin()))
      Fault(frame, "is shown with another palette");
  }

  int flips = 0;
  int displayed = 0;
  int frames_with_polygons = 0;
  int faults = 0;
  std::string first_faults;

 private:
  void Fault(const pc::Frame& frame, const char* what) {
    if (++faults <= 5) first_faults += "frame " + std::to_string(frame.index) + " " + what + "\n";
  }

  pc::Machine scratch_;
  WORD last_visible_ = 0;  // the mode switch shows page 0
  std::map<unsigned, std::vector<std::uint8_t>> expected_;
};

// Runs the program's own entry routine in `folder` on a fresh machine, as a fresh
// process would, and checks every frame it shows.
void ExpectFaithfulShow(const std::filesystem::path& folder) {
  ResetShowState();
  VisiblePageOffs = HiddenPageOffs = 0;
  Replay replay;
  std::string out;
  {
    pc::Machine machine(std::make_unique<pc::VirtualClock>());
    pc::MachineScope scope(machine);
    machine.AddSink(&replay);
    machine.SetEventSource(&replay);
    WorkingDirectory cwd(folder);
    testing::internal::CaptureStdout();
    EXPECT_EQ(facets::main(), 0);
    out = testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(out, "");
  EXPECT_EQ(replay.flips, kFramesDrawn);
  EXPECT_EQ(replay.displayed, kFramesDisplayed);
  EXPECT_GT(replay.frames_with_polygons, kFramesDrawn * 9 / 10);
  EXPECT_EQ(replay.faults, 0) << replay.first_faults;
}

TEST(Show, EveryFrameIsItsOwnPolygonsOnBlackWithSmallObjects) {
  // Boxes and prisms of every size the scenes need, one with 20-cornered caps.
  test_support::TempDir dir;
  const ObjectFile objects[] = {Prism(20, 300, 20, 1), Prism(12, 150, 150, 3), Cube(200),
                                Prism(5, 250, 60, 4),  Prism(8, 300, 90, 5),   Prism(6, 120, 200, 6),
                                Prism(4, 60, 300, 7),  Prism(16, 120, 200, 8), Prism(3, 250, 80, 9),
                                Prism(10, 220, 80, 2), Prism(7, 260, 200, 12), Cube(150)};
  for (std::size_t i = 0; i < kObjectFiles.size(); i++)
    test_support::WriteFile(dir / kObjectFiles[i], objects[i].Bytes());
  ExpectFaithfulShow(dir.path());
}

TEST(Show, EveryFrameIsItsOwnPolygonsOnBlackWithTheShowsObjects) {
  const std::filesystem::path show = RETRACE_SHOW_DIR;
  for (const std::string& name : kObjectFiles)
    if (!std::filesystem::exists(show / name)) GTEST_SKIP() << name << " is not in the show folder yet";
  ExpectFaithfulShow(show);
}

TEST(Show, WithoutObjectFilesEverySceneReportsAndTheShowStillEnds) {
  test_support::TempDir empty;
  const auto log = empty / "frames.log";
  const test_support::RunResult run =
      test_support::RunProgram(test_support::ProgramAlone("facets"), {"--headless", "--frame-log", log.string()}, empty.path());
  EXPECT_EQ(run.status, test_support::kBadDataStatus) << run.err;
  std::string expected;
  for (int i = 0; i < 12; i++) expected += "\n\nCannot open input file.\n";
  EXPECT_EQ(run.out, expected);
  // After the run, each missing file once, on standard error.
  for (const std::string& name : kObjectFiles)
    EXPECT_NE(run.err.find("facets: data file " + name + " not found in "), std::string::npos) << run.err;
  const std::vector<test_support::FrameLogRow> rows = test_support::ReadFrameLog(log);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kFramesDisplayed));
  for (const auto& row : rows) ASSERT_EQ(row.pixels, rows[0].pixels) << "frame " << row.frame << " is not black";
}

}  // namespace
}  // namespace facets
