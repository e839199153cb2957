#include "pc/dos.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/machine.h"
#include "pc/ports.h"

namespace dos {

void outp(unsigned port, int value) {
  pc::CurrentMachine().vga().Out(static_cast<std::uint16_t>(port), static_cast<std::uint8_t>(value));
}

int inp(unsigned port) {
  pc::Machine& m = pc::CurrentMachine();
  if (port == pc::port::kInputStatus1) return m.ReadInputStatus();
  return m.vga().In(static_cast<std::uint16_t>(port));
}

void delay(unsigned ms) {
  pc::Machine& m = pc::CurrentMachine();
  m.WaitUntil(m.AdvanceToPresent() + static_cast<pc::Ticks>(ms) * pc::kTicksPerMs);
}

std::int32_t time(std::int32_t* t) {
  pc::Machine& m = pc::CurrentMachine();
  const auto seconds = static_cast<std::int32_t>(m.clock().WallSeconds(m.AdvanceToPresent()));
  if (t) *t = seconds;
  return seconds;
}

double difftime(std::int32_t later, std::int32_t earlier) {
  return static_cast<double>(later) - static_cast<double>(earlier);
}

void srand(unsigned seed) { pc::CurrentMachine().random_seed() = seed; }

// The generator behind rand(): a 32-bit linear congruential generator whose bits 16..30
// give values 0..32767. Its state is the machine's, so a fresh machine starts from seed 1.
int rand() {
  std::uint32_t& seed = pc::CurrentMachine().random_seed();
  seed = seed * 22695477u + 1u;
  return static_cast<int>((seed >> 16) & 0x7FFF);
}

void randomize() { srand(static_cast<unsigned>(time(nullptr))); }

int random(int n) {
  return static_cast<int>(static_cast<std::int64_t>(rand()) * n / 32768);
}

int kbhit() { return pc::CurrentMachine().KeyWaiting() ? 1 : 0; }

int getch() { return pc::CurrentMachine().ReadKey(); }

void clrscr() {
  if (isatty(STDOUT_FILENO)) {
    std::fputs("\x1b[2J\x1b[H", stdout);
    std::fflush(stdout);
  }
}

void exit(int status) { throw pc::ProgramExit{status}; }

namespace {

// Elements of `Size` bytes (0: the size is only known at run time, in `size`).
template <std::size_t Size>
struct Sorter {
  char* base;
  std::size_t size;
  int (*compare)(const void*, const void*);
  char* pivot;  // room for one element

  std::size_t ElementSize() const { return Size != 0 ? Size : size; }
  char* At(std::size_t i) const { return base + i * ElementSize(); }
  void Swap(std::size_t i, std::size_t j) {
    if (i == j) return;
    char* a = At(i);
    char* b = At(j);
    if constexpr (Size != 0) {
      char t[Size];
      std::memcpy(t, a, Size);
      std::memcpy(a, b, Size);
      std::memcpy(b, t, Size);
    } else {
      for (std::size_t k = 0; k < size; ++k) std::swap(a[k], b[k]);
    }
  }

  // Hoare partitioning around the middle element; recursion on the smaller side.
  void Sort(std::size_t lo, std::size_t hi) {  // [lo, hi]
    while (lo < hi) {
      std::memcpy(pivot, At(lo + (hi - lo) / 2), ElementSize());
      std::size_t i = lo;
      std::size_t j = hi;
      for (;;) {
        while (compare(At(i), pivot) < 0) ++i;
        while (compare(At(j), pivot) > 0) --j;
        if (i >= j) break;
        Swap(i, j);
        ++i;
        --j;
      }
      // [lo, j] and [j + 1, hi]
      if (j - lo < hi - j) {
        Sort(lo, j);
        lo = j + 1;
      } else {
        Sort(j + 1, hi);
        hi = j;
      }
    }
  }
};

template <std::size_t Size>
void SortFixed(void* base, std::size_t count, int (*compare)(const void*, const void*)) {
  alignas(8) char pivot[Size];
  Sorter<Size>{static_cast<char*>(base), Size, compare, pivot}.Sort(0, count - 1);
}

}  // namespace

void qsort(void* base, std::size_t count, std::size_t size,
           int (*compare)(const void*, const void*)) {
  if (count < 2 || size == 0) return;
  // The common record sizes get a sorter that moves them as words; the order is the same.
  switch (size) {
    case 2:
      return SortFixed<2>(base, count, compare);
    case 4:
      return SortFixed<4>(base, count, compare);
    case 8:
      return SortFixed<8>(base, count, compare);
    default:
      break;
  }
  std::vector<char> pivot(size);
  Sorter<0>{static_cast<char*>(base), size, compare, pivot.data()}.Sort(0, count - 1);
}

}  // namespace dos
