#include "marbles/balls.h"

#include <cstddef>
#include <cstdio>

#include "pc/data_files.h"

namespace marbles {

std::int16_t NumOfBalls;
BallTYPE Ball[kMaxBalls];
std::int16_t SBall[kMaxBalls];

namespace {

constexpr std::size_t kCountBytes = 2;
constexpr std::size_t kRecordBytes = 6;

std::int16_t ReadInt16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

std::int16_t LoadObject(const char* filename) {
  std::FILE* file = pc::OpenDataFile(filename, "rb");
  if (file == nullptr) {
    std::fputs("\n\nCannot open input file.\n", stdout);
    return 0;
  }
  // A usable file is never longer than this; whatever follows is not read.
  unsigned char bytes[kCountBytes + kRecordBytes * kMaxBalls];
  const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
  // A read error (a folder in place of the file, say) is not a short file: say so.
  const bool unreadable = std::ferror(file) != 0;
  std::fclose(file);

  // The whole file is checked before anything is changed, so that a broken file leaves
  // the current object as it was.
  if (unreadable) {
    std::printf("\n\nBad ball file %s: the file cannot be read.\n", filename);
    return 0;
  }
  if (got < kCountBytes) {
    std::printf("\n\nBad ball file %s: %zu bytes, too short to hold a ball count.\n", filename,
                got);
    return 0;
  }
  const std::int16_t count = ReadInt16(bytes);
  if (count < 0 || count > kMaxBalls) {
    std::printf("\n\nBad ball file %s: ball count %d is outside 0 to %d.\n", filename, count,
                kMaxBalls);
    return 0;
  }
  const std::size_t needed = kCountBytes + kRecordBytes * static_cast<std::size_t>(count);
  if (got < needed) {
    std::printf("\n\nBad ball file %s: %zu bytes, too short for %d balls (%zu needed).\n",
                filename, got, count, needed);
    return 0;
  }

  NumOfBalls = count;
  for (int i = 0; i < count; ++i) {
    const unsigned char* record = bytes + kCountBytes + kRecordBytes * i;
    Ball[i].ox = IntToFixed(ReadInt16(record));
    Ball[i].oy = IntToFixed(ReadInt16(record + 2));
    Ball[i].oz = IntToFixed(ReadInt16(record + 4));
  }
  return 1;
}

void InitSortList() {
  for (int i = 0; i < kMaxBalls; ++i) SBall[i] = static_cast<std::int16_t>(i);
}

}  // namespace marbles
