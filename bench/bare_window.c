/* The yardstick for the game's start-up under wine: an SDL2 window of the game's size with
   nothing in it, built with the same compiler and the same SDL2.dll. */
#include <SDL.h>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare SDL2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
  if (!w) return 1;
  SDL_Surface* s = SDL_GetWindowSurface(w);
  if (s) {
    SDL_FillRect(s, NULL, SDL_MapRGB(s->format, 8, 40, 64));
    SDL_UpdateWindowSurface(w);
  }
  SDL_Event e;
  while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
  }
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
