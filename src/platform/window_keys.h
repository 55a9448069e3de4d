#pragma once
// Turning SDL events into the system's key codes: a pure function, so that the
// mapping is tested without a window.

#include <SDL.h>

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

}  // namespace orv
