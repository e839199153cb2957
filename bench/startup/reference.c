/* The reference for start-up times: a C program that only prints its version. */
#include <stdio.h>

int main(void) {
  puts("reference 1.0");
  return 0;
}
