// The player's transport against the unbroken headless run: after --start, a seek, a
// step either way and a restart, the frame on show is the unbroken run's at that display
// time, and playing on gives its frames one after another.
#include <gtest/gtest.h>

#include <chrono>

#include "host/capture/crc32.h"
#include "host/player/session.h"
#include "tests/player/player_fixture.h"

namespace {

using host::player::Session;
using host::player::ShownFrame;
using player_test::RowFrom;
using player_test::UnbrokenLog;
using test_support::FrameLogRow;
using Clock = std::chrono::steady_clock;

constexpr pc::Ticks kMs = pc::kTicksPerMs;

std::string Describe(const ShownFrame& f) {
  return "frame " + std::to_string(f.index) + " retrace " + std::to_string(f.retrace);
}

void ExpectRow(const ShownFrame& shown, const FrameLogRow& row) {
  EXPECT_EQ(shown.index, row.frame);
  EXPECT_EQ(shown.retrace, row.retrace);
  EXPECT_EQ(shown.start, row.start);
  EXPECT_EQ(host::Crc32(shown.pixels.data(), shown.pixels.size()), row.pixels) << Describe(shown);
  EXPECT_EQ(host::Crc32(shown.dac.data(), shown.dac.size()), row.dac) << Describe(shown);
}

const FrameLogRow& RowOfFrame(const std::string& part, std::int64_t frame) { return UnbrokenLog(part).at(frame); }

std::unique_ptr<Session> OpenAt(const std::string& part, pc::Ticks at) {
  auto session = std::make_unique<Session>(std::vector<host::player::PartLaunch>{
      {part, test_support::ShowPath(part), {"--data=" + test_support::ShowPath(part).parent_path().string()}}});
  std::string error;
  EXPECT_TRUE(session->Start(0, at, true, &error)) << error;
  return session;
}

struct Moment {
  const char* part;
  pc::Ticks at;
};

void PrintTo(const Moment& m, std::ostream* out) { *out << m.part << "@" << m.at / kMs << "ms"; }

class SessionMoment : public testing::TestWithParam<Moment> {};

// Moments at the start, on snapshot boundaries, just past them, between scenes and near
// each part's end.
INSTANTIATE_TEST_SUITE_P(
    Parts, SessionMoment,
    testing::Values(Moment{"curtain", 0}, Moment{"curtain", 7'777 * kMs}, Moment{"curtain", 14'000 * kMs},
                    Moment{"facets", 5'000 * kMs}, Moment{"facets", 40'000 * kMs}, Moment{"facets", 82'400 * kMs},
                    Moment{"marbles", 10'000 * kMs}, Moment{"marbles", 20'017 * kMs}, Moment{"marbles", 45'900 * kMs},
                    Moment{"nebula", 1 * kMs}, Moment{"nebula", 12'345 * kMs},
                    Moment{"epilogue", 33'333 * kMs}, Moment{"epilogue", 90'900 * kMs}),
    [](const auto& info) {
      return std::string(info.param.part) + "_" + std::to_string(info.param.at / kMs) + "ms";
    });

TEST_P(SessionMoment, StartSeekStepAndRestartShowTheUnbrokenRunsFrames) {
  const Moment m = GetParam();
  const auto expected = RowFrom(m.part, m.at);
  ASSERT_TRUE(expected);
  auto session = OpenAt(m.part, m.at);
  ASSERT_TRUE(session->has_frame());
  {
    SCOPED_TRACE("start");
    ExpectRow(session->shown(), *expected);
  }
  const std::int64_t last = static_cast<std::int64_t>(UnbrokenLog(m.part).size()) - 1;
  std::int64_t current = expected->frame;
  if (expected->frame < last) {
    ++current;
    SCOPED_TRACE("step forward");
    session->StepForward();
    ExpectRow(session->shown(), RowOfFrame(m.part, expected->frame + 1));
  }
  {
    SCOPED_TRACE("step back");
    session->StepBack();
    session->StepBack();
    ExpectRow(session->shown(), RowOfFrame(m.part, std::max<std::int64_t>(0, current - 2)));
  }
  {
    SCOPED_TRACE("seek back to the moment from elsewhere");
    session->SeekShow(m.at / 2, Clock::now());
    ExpectRow(session->shown(), *RowFrom(m.part, m.at / 2));
    session->SeekShow(m.at, Clock::now());
    ExpectRow(session->shown(), *expected);
  }
  {
    SCOPED_TRACE("restart");
    session->GoToPart(0, Clock::now());
    ExpectRow(session->shown(), RowOfFrame(m.part, 0));
  }
}

TEST_P(SessionMoment, PlayingOnFromASeekGivesTheUnbrokenRunsFrames) {
  const Moment m = GetParam();
  auto session = OpenAt(m.part, 0);
  session->SeekShow(m.at, Clock::now());
  const auto first = RowFrom(m.part, m.at);
  ASSERT_TRUE(first);
  session->TakeNewFrames();
  // Half a second of play on a clock of the test's own, taken in steps of 5 ms.
  const auto t0 = Clock::now();
  session->SetPaused(false, t0);
  std::vector<ShownFrame> played;
  for (int ms = 0; ms <= 500 && !session->finished(); ms += 5) {
    const auto now = t0 + std::chrono::milliseconds(ms);
    // The live copy answers in its own time: let it catch up with the moment.
    for (int tries = 0; tries < 3; ++tries) {
      session->Service(now);
      session->Wait(std::chrono::milliseconds(2));
    }
    for (auto& f : session->TakeNewFrames()) played.push_back(std::move(f));
  }
  ASSERT_FALSE(played.empty());
  const auto& log = UnbrokenLog(m.part);
  for (std::size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i << " of play");
    ASSERT_LT(first->frame + 1 + static_cast<std::int64_t>(i), static_cast<std::int64_t>(log.size()) + 1);
    ExpectRow(played[i], log.at(first->frame + 1 + i));
  }
}

}  // namespace

namespace {

// A player that stood still (stopped by SIGSTOP, a machine asleep) goes on from where it
// was: the time it stood still is not played, nor raced through.
TEST(SessionPause, TimeTheProcessStoodStillIsLeftOut) {
  auto session = OpenAt("nebula", 2'000 * kMs);
  const auto t0 = Clock::now();
  session->SetPaused(false, t0);
  auto t = t0;
  for (int i = 0; i < 20; ++i) {  // 300 ms of playing, a service every 15 ms
    t += std::chrono::milliseconds(15);
    session->Service(t);
  }
  const pc::Ticks before = session->position();
  t += std::chrono::seconds(30);  // stopped for half a minute
  session->Service(t);
  t += std::chrono::milliseconds(15);
  session->Service(t);
  EXPECT_LT(session->position() - before, 100 * kMs) << "the show raced through the time it stood still";
  EXPECT_GT(session->position(), before);
  EXPECT_EQ(session->frames_missed(), 0);
}

// The display time is counted exactly however long a part plays (the credits wait for a
// key): past six minutes too, where nanoseconds times ticks a second would overflow.
TEST(SessionPause, TheDisplayTimeKeepsCountingPastSixMinutes) {
  auto session = OpenAt("epilogue", 0);
  const pc::Ticks from = session->position();
  auto t = Clock::now();
  session->SetPaused(false, t);
  for (int i = 0; i < 2'000; ++i) {  // 400 s of playing, a service every 200 ms
    t += std::chrono::milliseconds(200);
    session->Service(t);
  }
  ASSERT_FALSE(session->finished());
  EXPECT_EQ(session->position(), from + 400 * pc::kTicksPerSecond);
}

}  // namespace

namespace {

bool SamePicture(const FrameLogRow& a, const FrameLogRow& b) {
  return a.start == b.start && a.pixels == b.pixels && a.dac == b.dac;
}

// Curtain's first picture that stands for more than two seconds: its first frame and the
// first frame of the next picture.
std::pair<std::size_t, std::size_t> StandingPicture() {
  const auto& log = UnbrokenLog("curtain");
  for (std::size_t first = 0; first < log.size();) {
    std::size_t end = first + 1;
    while (end < log.size() && SamePicture(log[end], log[first])) ++end;
    if (end - first > 120 && end < log.size()) return {first, end};
    first = end;
  }
  ADD_FAILURE() << "curtain holds no picture for two seconds";
  return {0, 0};
}

std::unique_ptr<Session> PlayPaced(pc::Ticks from) {
  auto session = OpenAt("curtain", from);
  session->KeepNewFrames(false);
  session->AllowPacing(true);
  session->SetPaused(false, Clock::now());
  return session;
}

// A standing picture paced: the live copy says only the next picture, whose first frame is
// said exactly, and after a pause the next frame is one step on.
TEST(SessionPacing, AStandingPictureIsPacedAndTheNextPictureComesExactly) {
  const auto& log = UnbrokenLog("curtain");
  const auto [first, changed] = StandingPicture();
  ASSERT_GT(changed, first);
  // Half a second before the change, in real time.
  auto session = PlayPaced(pc::RetraceStart(log[changed].retrace) - 500 * kMs);
  bool paced = false;
  std::optional<std::int64_t> first_new;
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < until && !session->finished()) {
    session->Service(Clock::now());
    paced = paced || session->pacing();
    const std::int64_t index = session->shown().index;
    if (!first_new && index >= static_cast<std::int64_t>(changed)) first_new = index;
    if (first_new && session->position() > pc::RetraceStart(log[changed].retrace) + 300 * kMs) break;
    session->Wait(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(paced) << "the standing picture was not paced";
  ASSERT_TRUE(first_new) << "the next picture never came";
  EXPECT_EQ(*first_new, static_cast<std::int64_t>(changed)) << "the first frame of the next picture was not said";
  session->SetPaused(true, Clock::now());
  EXPECT_FALSE(session->pacing());
  const ShownFrame paused_on = session->shown();
  ExpectRow(paused_on, RowOfFrame("curtain", paused_on.index));
  session->StepForward();
  ExpectRow(session->shown(), RowOfFrame("curtain", paused_on.index + 1));
}

// A moving picture paced: every frame on show is its own frame of the unbroken run (a slot
// written again before the player read it would show another's picture), each later than
// the one before, and the player keeps up with the display.
TEST(SessionPacing, AMovingPictureIsShownFrameByFrame) {
  // Made before the play: a pause of the player longer than a quarter second is left out.
  ASSERT_FALSE(UnbrokenLog("facets").empty());
  auto session = OpenAt("facets", 40'000 * kMs);
  session->KeepNewFrames(false);
  session->AllowPacing(true);
  const auto t0 = Clock::now();
  session->SetPaused(false, t0);
  std::int64_t last = -1;
  int shown = 0;
  while (Clock::now() < t0 + std::chrono::seconds(1)) {
    session->Service(Clock::now());
    const ShownFrame& f = session->shown();
    if (f.index != last) {
      ASSERT_GT(f.index, last);
      ExpectRow(f, RowOfFrame("facets", f.index));
      last = f.index;
      ++shown;
    }
    session->Wait(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(session->pacing());
  EXPECT_GT(shown, 20);
  session->SetPaused(true, Clock::now());
  const ShownFrame f = session->shown();
  ExpectRow(f, RowOfFrame("facets", f.index));
  EXPECT_GE(pc::RetraceStart(f.retrace) + 100 * kMs, session->position()) << "the picture fell behind the display";
}

// Paused while paced, the frame on show is the moment the copy came to, not the last
// frame it said.
TEST(SessionPacing, APauseWhilePacedShowsTheMomentReached) {
  const auto& log = UnbrokenLog("curtain");
  const auto [first, changed] = StandingPicture();
  ASSERT_GT(changed, first + 100);
  auto session = PlayPaced(pc::RetraceStart(log[first].retrace));
  const auto until = Clock::now() + std::chrono::milliseconds(1500);
  while (Clock::now() < until) {
    session->Service(Clock::now());
    session->Wait(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(session->pacing());
  session->SetPaused(true, Clock::now());
  const ShownFrame f = session->shown();
  ExpectRow(f, RowOfFrame("curtain", f.index));
  // A second and a half on: far past the quarter second of frames said before pacing began.
  EXPECT_GT(f.index, static_cast<std::int64_t>(first) + 45);
  session->StepForward();
  ExpectRow(session->shown(), RowOfFrame("curtain", f.index + 1));
}

}  // namespace

namespace {

// A seek and its opposite come back to the frame they left, however far the step: a seek
// moves by the whole number of retraces nearest it (5 s is 300 of 299.7).
TEST(SessionSeek, ASeekAndItsOppositeComeBackToTheSameFrame) {
  for (const char* part : {"facets", "marbles"}) {
    SCOPED_TRACE(part);
    auto session = OpenAt(part, 12'900 * kMs);
    const auto now = Clock::now();
    const ShownFrame start = session->shown();
    for (const pc::Ticks step : {5 * pc::kTicksPerSecond, 10 * pc::kTicksPerSecond, 60 * pc::kTicksPerSecond / 7}) {
      session->SeekBy(step, now);
      const ShownFrame there = session->shown();
      EXPECT_EQ(there.retrace - start.retrace, (step + pc::kTicksPerFrame / 2) / pc::kTicksPerFrame);
      session->SeekBy(-step, now);
      EXPECT_EQ(session->shown().index, start.index) << "step " << step / kMs << " ms";
      session->SeekBy(step, now);
      EXPECT_EQ(session->shown().index, there.index) << "step " << step / kMs << " ms, again";
      session->SeekBy(-step, now);
      ExpectRow(session->shown(), RowOfFrame(part, start.index));
    }
    // One frame on after a seek is the target's next frame.
    session->SeekBy(5 * pc::kTicksPerSecond, now);
    const std::int64_t target = session->shown().index;
    session->StepForward();
    ExpectRow(session->shown(), RowOfFrame(part, target + 1));
  }
}

// At every speed the display time runs that many times the real time, exactly, and the
// frames are the unbroken run's.
TEST(SessionSpeed, TheDisplayTimeRunsAtTheSpeedAndTheFramesStayTheSame) {
  for (const int quarters : {1, 2, 8, 16}) {
    SCOPED_TRACE(quarters);
    auto session = OpenAt("nebula", 2'000 * kMs);
    auto t = Clock::now();
    session->SetSpeed(quarters, t);
    session->SetPaused(false, t);
    const pc::Ticks from = session->position();
    for (int i = 0; i < 50; ++i) {  // a second, a service every 20 ms
      t += std::chrono::milliseconds(20);
      session->Service(t);
      ExpectRow(session->shown(), RowOfFrame("nebula", session->shown().index));
    }
    EXPECT_EQ(session->position() - from, pc::kTicksPerSecond * quarters / host::player::kNormalSpeed);
    // Paused and stepped at that speed, as at any.
    session->SetPaused(true, t);
    const std::int64_t on = session->shown().index;
    session->StepForward();
    ExpectRow(session->shown(), RowOfFrame("nebula", on + 1));
  }
}

// Paced at four times the speed (a window without captures), the live copy keeps up with
// the display and every picture it says is the unbroken run's.
TEST(SessionSpeed, APacedCopyKeepsUpAtFourTimes) {
  ASSERT_FALSE(UnbrokenLog("facets").empty());
  auto session = OpenAt("facets", 40'000 * kMs);
  session->KeepNewFrames(false);
  session->AllowPacing(true);
  const auto t0 = Clock::now();
  session->SetSpeed(4 * host::player::kNormalSpeed, t0);
  session->SetPaused(false, t0);
  const pc::Ticks from = session->position();
  while (Clock::now() < t0 + std::chrono::seconds(1)) {
    session->Service(Clock::now());
    ExpectRow(session->shown(), RowOfFrame("facets", session->shown().index));
    session->Wait(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(session->pacing());
  session->SetPaused(true, Clock::now());
  EXPECT_GE(session->position() - from, 4 * pc::kTicksPerSecond);
  const ShownFrame f = session->shown();
  ExpectRow(f, RowOfFrame("facets", f.index));
  EXPECT_GE(pc::RetraceStart(f.retrace) + 400 * kMs, session->position()) << "the picture fell behind the display";
}

}  // namespace
