#include "marbles/balls.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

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

// Says why a ball file is refused, on standard output as ever, and tells the host.
void Refuse(const char* filename, const char* why) {
  std::printf("\n\nBad ball file %s: %s.\n", filename, why);
  pc::ReportDamagedDataFile(filename, why);
}

}  // namespace

std::int16_t LoadObject(const char* filename) {
  std::FILE* file = pc::OpenDataFile(filename, "rb");
  if (file == nullptr) {
    pc::ReportDamagedDataFile(filename, std::strerror(errno));  // unless already found missing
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
    Refuse(filename, "the file cannot be read");
    return 0;
  }
  if (got < kCountBytes) {
    char why[96];
    std::snprintf(why, sizeof why, "%zu bytes, too short to hold a ball count", got);
    Refuse(filename, why);
    return 0;
  }
  const std::int16_t count = ReadInt16(bytes);
  if (count < 0 || count > kMaxBalls) {
    char why[96];
    std::snprintf(why, sizeof why, "ball count %d is outside 0 to %d", count, kMaxBalls);
    Refuse(filename, why);
    return 0;
  }
  const std::size_t needed = kCountBytes + kRecordBytes * static_cast<std::size_t>(count);
  if (got < needed) {
    char why[96];
    std::snprintf(why, sizeof why, "%zu bytes, too short for %d balls (%zu needed)", got, count, needed);
    Refuse(filename, why);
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
