// Runs a function for every row of a picture on all cores. Rows are independent and every
// random choice is seeded by its pixel, so the result does not depend on the thread count.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace pictures {

template <typename RowFunction>
void ForEachRow(int rows, RowFunction&& row_function) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 32u);
  std::atomic<int> next{0};
  auto worker = [&] {
    for (int row = next++; row < rows; row = next++) row_function(row);
  };
  std::vector<std::thread> pool;
  for (unsigned i = 1; i < threads; ++i) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();
}

}  // namespace pictures
