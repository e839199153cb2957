/*
 * Compares host::Crc32 with a fixed check value and with zlib, over short slices, large buffers
 * and split input, then holds BrowserKeyBytes to a table of key names and modifiers. The checksum
 * tests draw repeatable input from RandomBytes and take the reference answer for the same bytes
 * from ZlibCrc. The tests share no state, so their order does not matter.
 */
#include <zlib.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "host/capture/crc32.h"
#include "host/web/keys.h"

namespace {

std::uint32_t ZlibCrc(const std::vector<std::uint8_t>& bytes) {
  // An empty vector may pass a null pointer here; zlib then returns its starting value 0, which is
  // also the CRC-32 of no bytes.
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed) {
  // The standard fixes the sequence mt19937 gives for a seed, so a failure repeats with the same
  // bytes on another platform.
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(Crc32, KnownCheckValue) {
  const std::string_view text = "123456789";
  EXPECT_EQ(host::Crc32(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0xCBF43926u);
  EXPECT_EQ(host::Crc32(nullptr, 0), 0u);
}

// Every length from 0 to 40 crosses the eight-byte steps and the tail; odd offsets
// check that unaligned starts give the same answer.
TEST(Crc32, EqualsZlibForEveryShortLengthAndOffset) {
  // The furthest slice ends at 7 + 40 = 47, inside the 64 bytes.
  const std::vector<std::uint8_t> pool = RandomBytes(64, 1);
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t size = 0; size <= 40; ++size) {
      const std::vector<std::uint8_t> bytes(pool.begin() + static_cast<std::ptrdiff_t>(offset),
                                            pool.begin() + static_cast<std::ptrdiff_t>(offset + size));
      EXPECT_EQ(host::Crc32(bytes.data(), bytes.size()), ZlibCrc(bytes)) << "offset " << offset << " size " << size;
    }
  }
}

TEST(Crc32, EqualsZlibForFramesAndPalettes) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> ramp(76'800);
  // The uint8_t counter wraps from 255 to 0, so the ramp runs through its 256 values 300 times.
  std::iota(ramp.begin(), ramp.end(), std::uint8_t{0});
  const Case cases[] = {
      {"black frame", std::vector<std::uint8_t>(76'800, 0)},
      {"ramp frame", ramp},
      {"noise frame", RandomBytes(76'800, 2)},
      {"all 0xFF", std::vector<std::uint8_t>(768, 0xFF)},
      {"palette", RandomBytes(768, 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(host::Crc32(c.bytes.data(), c.bytes.size()), ZlibCrc(c.bytes)) << c.name;
}

TEST(Crc32, ContinuesAcrossPieces) {
  const std::vector<std::uint8_t> bytes = RandomBytes(1000, 4);
  // Split 0 continues from the CRC of nothing; split 1000 passes an empty second piece, which must
  // return the first result unchanged.
  for (const std::size_t split : {0u, 1u, 7u, 8u, 333u, 1000u}) {
    const std::uint32_t first = host::Crc32(bytes.data(), split);
    EXPECT_EQ(host::Crc32(bytes.data() + split, bytes.size() - split, first), ZlibCrc(bytes)) << "split " << split;
  }
}

TEST(BrowserKeys, KeysGiveTheBytesGetchReturns) {
  using host::web::KeyBytes;
  using host::web::KeyModifiers;
  struct Case {
    std::string_view key;
    KeyModifiers modifiers;
    KeyBytes expected;
  };
  const KeyModifiers none{};
  // Arrow and editing keys give two bytes, 0 and then a code: ArrowUp is 0, 72. Each modifier
  // flag, set alone, empties the result, even for Enter, which otherwise gives 13.
  const Case cases[] = {
      {" ", none, {1, {' ', 0}}},
      {"a", none, {1, {'a', 0}}},
      {"A", none, {1, {'A', 0}}},  // Shift is already in the character
      {"~", none, {1, {'~', 0}}},
      {"Enter", none, {1, {13, 0}}},
      {"Escape", none, {1, {27, 0}}},
      {"Backspace", none, {1, {8, 0}}},
      {"ArrowUp", none, {2, {0, 72}}},
      {"ArrowDown", none, {2, {0, 80}}},
      {"ArrowLeft", none, {2, {0, 75}}},
      {"ArrowRight", none, {2, {0, 77}}},
      {"Home", none, {2, {0, 71}}},
      {"End", none, {2, {0, 79}}},
      {"PageUp", none, {2, {0, 73}}},
      {"PageDown", none, {2, {0, 81}}},
      {"Insert", none, {2, {0, 82}}},
      {"Delete", none, {2, {0, 83}}},
      // The browser keeps its shortcuts and the keys without a DOS character.
      {"r", {true, false, false}, {}},
      {"Enter", {false, true, false}, {}},
      {"c", {false, false, true}, {}},
      {"Tab", none, {}},
      {"F5", none, {}},
      {"F11", none, {}},
      {"Shift", none, {}},
      {"Unidentified", none, {}},
      {"\xC3\xA9", none, {}},  // é arrives as UTF-8: outside ASCII
      {"\x7F", none, {}},
      {"", none, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::web::BrowserKeyBytes(c.key, c.modifiers), c.expected) << "key \"" << c.key << "\"";
  }
}

}  // namespace
