#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "pc/dos.h"
#include "tests/pc/pc_fixture.h"

namespace {

TEST(Random, RandomScalesTheGeneratorsValue) {
  dos::srand(12345);
  std::vector<int> raw;
  for (int i = 0; i < 100; ++i) raw.push_back(dos::rand());
  dos::srand(12345);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(dos::random(700), raw[i] * 700 / 32768);
    ASSERT_GE(raw[i], 0);
    ASSERT_LE(raw[i], 32767);
  }
}

TEST(Random, RandomizeSeedsFromTheVirtualClock) {
  std::vector<int> first, second;
  for (auto* run : {&first, &second}) {
    test_support::VirtualPc pc;
    dos::randomize();
    for (int i = 0; i < 10; ++i) run->push_back(dos::random(2));
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(std::count(first.begin(), first.end(), 0), 10);
}

int CompareKeys(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a) / 10;  // equal keys for 10 values each
  const int y = *static_cast<const int*>(b) / 10;
  return x < y ? -1 : x > y ? 1 : 0;
}

TEST(Qsort, SortsAndIsDeterministic) {
  std::mt19937 gen(7);
  for (int n : {0, 1, 2, 3, 17, 300, 1000}) {
    std::vector<int> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    std::shuffle(v.begin(), v.end(), gen);
    std::vector<int> again = v;
    dos::qsort(v.data(), v.size(), sizeof(int), CompareKeys);
    dos::qsort(again.data(), again.size(), sizeof(int), CompareKeys);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end(), [](int a, int b) { return a / 10 < b / 10; })) << n;
    EXPECT_EQ(v, again);
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(static_cast<std::size_t>(n));
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all) << "a permutation";
  }
}

TEST(Qsort, SortedAndConstantInputs) {
  std::vector<int> v(500, 42);
  dos::qsort(v.data(), v.size(), sizeof(int), CompareKeys);
  EXPECT_EQ(v, std::vector<int>(500, 42));
  std::vector<int> desc(500);
  for (int i = 0; i < 500; ++i) desc[i] = 5000 - i * 10;
  dos::qsort(desc.data(), desc.size(), sizeof(int), CompareKeys);
  EXPECT_TRUE(std::is_sorted(desc.begin(), desc.end()));
}

}  // namespace
