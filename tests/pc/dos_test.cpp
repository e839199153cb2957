/*
 * Checks the runtime's random numbers and its qsort. The generator's state belongs to the bound
 * machine, so the random tests create a VirtualPc before they seed or draw, and a new one starts
 * over. The sort tests bind no machine: they sort plain arrays, often with ties under CompareKeys,
 * and one of them pins the exact order in which equal keys come out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "tests/pc/pc_fixture.h"

namespace {

TEST(Random, RandomScalesTheGeneratorsValue) {
  test_support::VirtualPc pc;
  dos::srand(12345);
  std::vector<int> raw;
  for (int i = 0; i < 100; ++i) raw.push_back(dos::rand());
  dos::srand(12345);
  for (int i = 0; i < 100; ++i) {
    // The value is scaled, not reduced modulo 700: 346 gives 346 * 700 / 32768 = 7, and the
    // largest value, 32767, gives 699.
    EXPECT_EQ(dos::random(700), raw[i] * 700 / 32768);
    ASSERT_GE(raw[i], 0);
    ASSERT_LE(raw[i], 32767);
  }
}

TEST(Random, RandomizeSeedsFromTheVirtualClock) {
  std::vector<int> first, second;
  // Each run gets its own machine, so randomize reads the same virtual time twice and must pick
  // the same seed.
  for (auto* run : {&first, &second}) {
    test_support::VirtualPc pc;
    dos::randomize();
    for (int i = 0; i < 10; ++i) run->push_back(dos::random(2));
  }
  EXPECT_EQ(first, second);
  // Two runs of nothing but zeros would also be equal, so this rules out a generator stuck at 0.
  EXPECT_NE(std::count(first.begin(), first.end(), 0), 10);
}

TEST(Random, AFreshMachineStartsFromSeedOne) {
  std::vector<int> seeded_with_one;
  {
    test_support::VirtualPc pc;
    dos::srand(1);
    for (int i = 0; i < 5; ++i) seeded_with_one.push_back(dos::rand());
  }
  {
    // The seed 999 has to end with this machine; if the state outlived it, `fresh` would continue
    // that sequence.
    test_support::VirtualPc used;
    dos::srand(999);
    dos::rand();
  }
  test_support::VirtualPc fresh;
  std::vector<int> first;
  for (int i = 0; i < 5; ++i) first.push_back(dos::rand());
  EXPECT_EQ(first, seeded_with_one);
  EXPECT_EQ(first.front(), 346);  // (22695477 + 1) >> 16 & 0x7FFF
}

int CompareKeys(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a) / 10;  // equal keys for 10 values each
  const int y = *static_cast<const int*>(b) / 10;
  return x < y ? -1 : x > y ? 1 : 0;
}

TEST(Qsort, SortsEveryLengthToAPermutation) {
  std::mt19937 gen(7);
  for (int n : {0, 1, 2, 3, 17, 300, 1000}) {
    std::vector<int> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    std::shuffle(v.begin(), v.end(), gen);
    dos::qsort(v.data(), v.size(), sizeof(int), CompareKeys);
    // Only the keys are compared here, because the order inside a group of ten is not this test's
    // concern.
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end(), [](int a, int b) { return a / 10 < b / 10; })) << n;
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(static_cast<std::size_t>(n));
    std::iota(all.begin(), all.end(), 0);
    // Sorted fully, the result must be 0 to n - 1 again, which catches an element lost or copied
    // twice during swaps.
    EXPECT_EQ(sorted, all) << "a permutation";
  }
}

// Equal keys come out in the one order of the runtime's partitioning (the middle element as
// the pivot, Hoare's scheme, the smaller side first): a depth sort with ties draws the same
// picture on every platform only if this order never changes.
TEST(Qsort, EqualKeysKeepTheRuntimesOrder) {
  std::vector<int> v = {31, 12, 35, 10, 27, 14, 33, 21, 16, 25, 38, 11, 23, 19, 30, 17};
  dos::qsort(v.data(), v.size(), sizeof(int), CompareKeys);
  // The sort is not stable: the values with key 1 go in as 12, 10, 14, 16, 11, 19, 17 and come out
  // as 16, 10, 11, 14, 12, 17, 19.
  EXPECT_EQ(v, (std::vector<int>{16, 10, 11, 14, 12, 17, 19, 25, 23, 27, 21, 30, 35, 31, 33, 38}));
  // Records larger than a machine word are moved whole.
  struct Record {
    int key;
    char name[21];
  };
  std::vector<Record> records = {{3, "c"}, {1, "a"}, {2, "b2"}, {2, "b1"}, {0, "z"}};
  dos::qsort(records.data(), records.size(), sizeof(Record), [](const void* a, const void* b) {
    const int x = static_cast<const Record*>(a)->key, y = static_cast<const Record*>(b)->key;
    return x < y ? -1 : x > y ? 1 : 0;
  });
  std::vector<std::string> names;
  for (const Record& r : records) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"z", "a", "b1", "b2", "c"}));
}

TEST(Qsort, SortedAndConstantInputs) {
  std::vector<int> v(500, 42);
  dos::qsort(v.data(), v.size(), sizeof(int), CompareKeys);
  EXPECT_EQ(v, std::vector<int>(500, 42));
  std::vector<int> desc(500);
  // Runs from 5000 down to 10 in steps of 10, so no two keys are equal and the plain comparison
  // below is enough.
  for (int i = 0; i < 500; ++i) desc[i] = 5000 - i * 10;
  dos::qsort(desc.data(), desc.size(), sizeof(int), CompareKeys);
  EXPECT_TRUE(std::is_sorted(desc.begin(), desc.end()));
}

}  // namespace
