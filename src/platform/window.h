#pragma once
// The real window (SDL2): presents the screen scaled by a whole factor, turns
// keys into the system's codes, plays tones. Tests run without it: the screen
// is then only the framebuffer, and keys come from a script.

#include <string>
#include <vector>

namespace orv {

// False (with a reason in *why) when no window can be opened (no display).
bool CheckDisplay(std::string* why);
// Opens the graphics screen titled `title`; false when that fails.
bool OpenGraphics(const char* title);
void CloseGraphics();
bool GraphicsOpen();
void PresentScreen();  // shows the framebuffer now

// Keyboard: Enter 13, Backspace 8, Escape 27, printable characters as typed,
// arrows as 0 then 72 up, 75 left, 77 right, 80 down.
int ReadKey();
bool KeyWaiting();  // may sleep up to 10 ms when nothing waits
// Tests: keys from a script; running past its end throws ScriptEnded.
struct ScriptEnded {};
void UseScriptedKeys(std::vector<int> keys);
void UseRealKeys();

// Tone generator: a square wave until ToneOff.
void ToneOn(int hz);
void ToneOff();
// Tests: every tone started is recorded as its frequency.
std::vector<int>& RecordedTones();

}  // namespace orv
