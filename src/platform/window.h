#pragma once
// The real window (SDL2): presents the screen scaled by a whole factor, turns
// keys into the system's codes, plays tones. Tests run without it: the screen
// is then only the framebuffer, and keys come from a script.

#include <cstddef>
#include <string>
#include <vector>

namespace orv {

// False (with a reason in *why) when no window can be opened (no display).
// Opens nothing: the caller prints one line and ends before any question is asked.
bool CheckDisplay(std::string* why);
// Opens the graphics screen titled `title`; false when that fails. While it is
// open, ReadClock pumps the window's events (an engine's clock checks keep it
// responsive) and closing the window ends the program with status 0 after
// RunShutdownHook, as a confirmed Escape does.
bool OpenGraphics(const char* title);
void CloseGraphics();
bool GraphicsOpen();
// Runs first when the window is closed (e.g. the game's own end of the
// program); if it returns, RunShutdownHook and exit status 0 follow.
void SetWindowCloseHook(void (*hook)());
void PresentScreen();  // shows the framebuffer now; nothing while graphics are closed
// The whole scale factor of the window for a desktop's usable area: the
// largest that fits, 1 or 2.
int WindowScale(int usableWidth, int usableHeight);

// Keyboard: Enter 13, Backspace 8, Escape 27, printable characters as typed,
// arrows as 0 then 72 up, 75 left, 77 right, 80 down. ReadKey redraws the
// window and keeps redrawing it while it waits.
int ReadKey();
bool KeyWaiting();  // may sleep up to 10 ms when nothing waits
// Tests: keys from a script (also whenever no window is open). Running past
// its end throws ScriptEnded, from ReadKey and from KeyWaiting alike, so a
// polling loop cannot spin forever. kNoKeyYet in the script makes one
// KeyWaiting call answer false; ReadKey skips it.
struct ScriptEnded {};
constexpr int kNoKeyYet = -1;
void UseScriptedKeys(std::vector<int> keys);
void UseRealKeys();
size_t ScriptedKeysLeft();  // keys of the script not yet read

// Tone generator: a square wave until ToneOff (silent without an audio device
// or a window; the caller times the tone).
void ToneOn(int hz);
void ToneOff();
bool ToneSounding();
// Tests: every tone started is recorded as its frequency.
std::vector<int>& RecordedTones();

}  // namespace orv
