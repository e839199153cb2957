// Feeds every input to marbles::LoadObject as a ball file, then checks that the loader
// took exactly a valid file and rejected everything else, leaving the previous object
// untouched, and that frames of whatever it took keep the drawing order a permutation.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "fuzz/loader_run.h"
#include "marbles/angle_tables.h"
#include "marbles/balls.h"
#include "marbles/frame.h"

namespace {

using marbles::Ball;
using marbles::BallTYPE;
using marbles::kMaxBalls;
using marbles::NumOfBalls;
using marbles::SBall;

// The state before the input: a valid object of 7 balls, all 100 records full of noise.
struct State {
  std::int16_t count;
  BallTYPE balls[kMaxBalls];
  std::int16_t order[kMaxBalls];
};
// Set once by MakePrevious and then only read: Restore copies it back before each input, and a
// rejected file must leave exactly this state.
State Previous;
// Rebuilt by ExpectedState for each input; half filled when that returns false, so it is compared
// only after true.
State Expected;

void MakePrevious() {
  std::memset(&Previous, 0, sizeof Previous);
  std::uint32_t seed = 99;
  auto noise = [&seed] {
    // The fixed seed gives the same noise in every run, so a saved input replays against the same
    // state. Unsigned arithmetic lets the product wrap.
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::int32_t>(seed);
  };
  for (BallTYPE& b : Previous.balls) {
    b = BallTYPE{noise(), noise(), noise(), noise(), noise(), noise(),
                 static_cast<std::int16_t>(noise()), static_cast<std::int16_t>(noise()),
                 static_cast<std::int16_t>(noise())};
  }
  Previous.count = 7;
  // Only the seven positions are replaced, from (-30, 0, 0) to (30, 30, -24); the other fields of
  // these records stay noise.
  for (int i = 0; i < 7; ++i) {
    Previous.balls[i].ox = IntToFixed(10 * i - 30);
    Previous.balls[i].oy = IntToFixed(5 * i);
    Previous.balls[i].oz = IntToFixed(-4 * i);
  }
  // A scrambled order, 0, 37, 74, 11 and so on. 37 and 100 share no factor, so each index occurs
  // once.
  for (int i = 0; i < kMaxBalls; ++i) Previous.order[i] = static_cast<std::int16_t>((i * 37) % kMaxBalls);
}

State Current() {
  State s;
  std::memset(&s, 0, sizeof s);
  s.count = NumOfBalls;
  for (int i = 0; i < kMaxBalls; ++i) {
    s.balls[i] = Ball[i];
    s.order[i] = SBall[i];
  }
  return s;
}

// Puts back all records, not just the counted ones, because an earlier input may have overwritten
// up to 100 of them.
void Restore(const State& s) {
  NumOfBalls = s.count;
  for (int i = 0; i < kMaxBalls; ++i) {
    Ball[i] = s.balls[i];
    SBall[i] = s.order[i];
  }
}

// Compares field by field, so padding bytes in BallTYPE play no part.
FUZZ_NO_COVERAGE bool SameState(const State& a, const State& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < kMaxBalls; ++i) {
    const BallTYPE& x = a.balls[i];
    const BallTYPE& y = b.balls[i];
    if (x.ox != y.ox || x.oy != y.oy || x.oz != y.oz || x.wx != y.wx || x.wy != y.wy ||
        x.wz != y.wz || x.sx != y.sx || x.sy != y.sy || x.sz != y.sz || a.order[i] != b.order[i])
      return false;
  }
  return true;
}

// The state a valid file leads to, straight from the file format; false for a file that
// must be rejected (no count, count outside 0 to 100, shorter than its count says).
FUZZ_NO_COVERAGE bool ExpectedState(const std::uint8_t* data, std::size_t size) {
  // Starting from Previous demands that a load leave alone whatever the file does not give: the w
  // and s fields, the records past the count and the drawing order.
  Expected = Previous;
  fuzz::WordReader in(data, size);
  std::int16_t n;
  // A count of 0 is valid and changes nothing but the count. Bytes after the last ball are
  // ignored. A count of 2 needs 2 + 2 x 6 = 14 bytes; with 13, the last z fails.
  if (!in.Next(n) || n < 0 || n > kMaxBalls) return false;
  Expected.count = n;
  for (int i = 0; i < n; ++i) {
    std::int16_t x, y, z;
    if (!in.Next(x) || !in.Next(y) || !in.Next(z)) return false;
    Expected.balls[i].ox = IntToFixed(x);
    Expected.balls[i].oy = IntToFixed(y);
    Expected.balls[i].oz = IntToFixed(z);
  }
  return true;
}

FUZZ_NO_COVERAGE void CheckDrawingOrder() {
  fuzz::Check(NumOfBalls >= 0 && NumOfBalls <= kMaxBalls, "ball count out of range");
  bool seen[kMaxBalls] = {};
  for (int k = 0; k < NumOfBalls; ++k) {
    const int i = SBall[k];
    // The range test comes first, so seen[] is indexed only by a valid i. As many distinct indices
    // as there are balls make a permutation.
    fuzz::Check(i >= 0 && i < NumOfBalls && !seen[i], "drawing order is not a permutation");
    seen[i] = true;
    // Equal depths may stand in either order. The previous entry was range-checked one pass
    // earlier.
    if (k > 0) fuzz::Check(Ball[SBall[k - 1]].sz <= Ball[i].sz, "drawing order not far to near");
  }
}

void Frame(std::int16_t x, std::int16_t y, std::int16_t z) {
  marbles::XAngle = x;
  marbles::YAngle = y;
  marbles::ZAngle = z;
  marbles::UpdateBalls();
  CheckDrawingOrder();
}

fuzz::MemoryFile* Input;
fuzz::StdoutCapture* Output;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::LoaderRun& run = fuzz::StartLoaderRun();
  marbles::InitSinCosTables();
  MakePrevious();
  Input = &run.input;
  Output = &run.output;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Makes each input independent of those before it.
  Restore(Previous);
  Input->Write(data, size);
  const std::int16_t loaded = marbles::LoadObject(Input->path());
  // Taken right after the load, so the text holds only what this load printed.
  const std::string out = Output->Take();

  if (ExpectedState(data, size)) {
    fuzz::Check(loaded == 1, "a valid ball file was not loaded");
    fuzz::Check(out.empty(), "a valid ball file was reported");
    fuzz::Check(SameState(Current(), Expected), "a valid ball file was not loaded exactly");
  } else {
    fuzz::Check(loaded == 0, "a broken ball file was loaded");
    fuzz::CheckRejectionMessage(out, Input->path());
    fuzz::Check(SameState(Current(), Previous), "a rejected ball file changed the previous object");
  }

  // The order still holds Previous's scramble, such as 37 in slot 1, out of range for 7 balls. The
  // identity order is a permutation for every count.
  marbles::InitSortList();
  for (int i = 0; i < kMaxBalls; ++i) fuzz::Check(SBall[i] == i, "InitSortList left an entry out");
  Frame(0, 0, 0);
  // Starts from the drawing order the first frame left, not from the identity.
  Frame(359, 719, 180);
  return 0;
}
