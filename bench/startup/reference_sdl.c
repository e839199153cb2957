/* The reference linked with SDL2 (one call keeps the library needed): what loading the
   window libraries costs a program that opens no window. */
#include <SDL.h>
#include <stdio.h>

int main(int argc, char** argv) {
  (void)argv;
  if (argc > 1) SDL_Quit();
  puts("reference 1.0");
  return 0;
}
