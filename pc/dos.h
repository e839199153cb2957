// The runtime services the programs use: ports, time, random numbers, keyboard, text
// screen, exit and quicksort. Time is the emulated machine's clock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

// Port I/O.
void outp(unsigned port, int value);
int inp(unsigned port);

// Waits `ms` milliseconds.
void delay(unsigned ms);
// Wall-clock seconds since 1970; also stored through `t` when it is not null.
std::int32_t time(std::int32_t* t);
double difftime(std::int32_t later, std::int32_t earlier);

// Pseudo-random numbers: randomize() seeds from the clock; random(n) is 0 .. n-1,
// computed as floor(r * n / 32768) from the generator's next value r in 0 .. 32767.
void randomize();
void srand(unsigned seed);
int rand();  // 0 .. 32767
int random(int n);

// Keyboard buffer.
int kbhit();
int getch();

// Clears the text screen (the terminal, when standard output is one).
void clrscr();

// Ends the program with `status`; the host finishes every capture first.
[[noreturn]] void exit(int status);

// The runtime's quicksort: the same order of equal keys on every platform.
void qsort(void* base, std::size_t count, std::size_t size,
           int (*compare)(const void*, const void*));

}  // namespace dos
