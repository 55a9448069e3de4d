#pragma once
// The window's pure parts, tested without a window: SDL events into the
// system's key codes, and the samples of the square-wave tone.

#include <SDL.h>

#include <cstdint>

namespace orv {

struct KeyEventCodes {
  int count = 0;  // an arrow gives two codes (0 then its own), a text event one per character
  int codes[SDL_TEXTINPUTEVENT_TEXT_SIZE] = {};
  bool quit = false;  // the window was closed
};

// Enter (main and keypad) 13, Backspace 8, Escape 27, arrows (also the keypad's
// with Num Lock off) 0 then 72 up, 75 left, 77 right, 80 down; printable ASCII
// from text input events; a repeated key press gives its codes again.
KeyEventCodes TranslateEvent(const SDL_Event& event);

struct SquareWave {
  int phase = 0;
  bool high = false;
};
// Fills `samples` 16-bit samples of a square wave of `hz` at `rate` samples a
// second, going on from `wave`; silence when hz is 0.
void FillSquareWave(int16_t* out, int samples, int hz, int rate, SquareWave& wave);

}  // namespace orv
