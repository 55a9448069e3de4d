// Key codes from SDL events, the scripted keyboard and tones without a window,
// and the window's scale factor.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/window.h"
#include "platform/window_keys.h"

namespace orv {
namespace {

SDL_Event KeyDown(SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

SDL_Event Text(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, text, sizeof e.text.text - 1);
  return e;
}

std::vector<int> Codes(const SDL_Event& e) {
  const KeyEventCodes k = TranslateEvent(e);
  return std::vector<int>(k.codes, k.codes + k.count);
}

TEST(KeyMappingTest, EventsGiveTheSystemsCodes) {
  using V = std::vector<int>;
  struct Case {
    const char* what;
    SDL_Event event;
    V codes;
  } cases[] = {
      {"Enter", KeyDown(SDLK_RETURN), V{13}},
      {"keypad Enter", KeyDown(SDLK_KP_ENTER), V{13}},
      {"Backspace", KeyDown(SDLK_BACKSPACE), V{8}},
      {"Escape", KeyDown(SDLK_ESCAPE), V{27}},
      {"up", KeyDown(SDLK_UP), V{0, 72}},
      {"left", KeyDown(SDLK_LEFT), V{0, 75}},
      {"right", KeyDown(SDLK_RIGHT), V{0, 77}},
      {"down", KeyDown(SDLK_DOWN), V{0, 80}},
      {"held right repeats", KeyDown(SDLK_RIGHT, KMOD_NONE, true), V{0, 77}},
      {"keypad 4 without Num Lock", KeyDown(SDLK_KP_4), V{0, 75}},
      {"keypad 4 with Num Lock (its text follows)", KeyDown(SDLK_KP_4, KMOD_NUM), V{}},
      {"a letter key itself (its text follows)", KeyDown(SDLK_a), V{}},
      {"text a", Text("a"), V{'a'}},
      {"text capital A", Text("A"), V{'A'}},
      {"text blank", Text(" "), V{' '}},
      {"two characters at once", Text("on"), V{'o', 'n'}},
      {"non-ASCII text", Text("\xc3\xa1"), V{}},
      {"a mouse click",
       [] {
         SDL_Event e{};
         e.type = SDL_MOUSEBUTTONDOWN;
         return e;
       }(),
       V{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Codes(c.event), c.codes) << c.what;
    EXPECT_FALSE(TranslateEvent(c.event).quit) << c.what;
  }
}

TEST(KeyMappingTest, ClosingTheWindowIsQuit) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_TRUE(TranslateEvent(quit).quit);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  EXPECT_TRUE(TranslateEvent(close).quit);
  close.window.event = SDL_WINDOWEVENT_EXPOSED;
  EXPECT_FALSE(TranslateEvent(close).quit);
}

TEST(ScriptedKeysTest, KeysComeInOrderAndTheEndThrows) {
  ASSERT_FALSE(GraphicsOpen());
  UseScriptedKeys({0, 77, kNoKeyYet, kNoKeyYet, 13});
  EXPECT_EQ(ScriptedKeysLeft(), 3u);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 77);
  EXPECT_FALSE(KeyWaiting());  // one "nothing yet" per marker
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 13);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
  EXPECT_THROW(ReadKey(), ScriptEnded);
  EXPECT_THROW(KeyWaiting(), ScriptEnded);

  UseScriptedKeys({kNoKeyYet, 'a'});
  EXPECT_EQ(ReadKey(), 'a');  // a blocking read waits through the markers
  UseRealKeys();
  EXPECT_THROW(ReadKey(), ScriptEnded);  // no window and no script: nothing to read
}

TEST(ScriptedKeysTest, HeadlessScreenAndTonesNeedNoWindow) {
  ASSERT_FALSE(GraphicsOpen());
  PresentScreen();  // does nothing
  RecordedTones().clear();
  ToneOn(440);
  EXPECT_TRUE(ToneSounding());
  ToneOff();
  EXPECT_FALSE(ToneSounding());
  ToneOn(660);
  ToneOff();
  EXPECT_EQ(RecordedTones(), (std::vector<int>{440, 660}));
  CloseGraphics();  // harmless when nothing is open
  EXPECT_FALSE(GraphicsOpen());
}

// One second of the tone has 2 * hz level changes, evenly spaced, and goes on
// seamlessly from one buffer to the next.
TEST(ToneTest, SquareWaveHasTheFrequency) {
  for (int hz : {440, 660, 1000}) {
    SquareWave wave;
    std::vector<int16_t> second(44100);
    for (int at = 0; at < 44100; at += 441)
      FillSquareWave(second.data() + at, 441, hz, 44100, wave);
    int flips = 0, shortest = 44100, longest = 0, run = 0;
    for (size_t i = 1; i < second.size(); ++i) {
      ASSERT_NE(second[i], 0);
      ++run;
      if (second[i] != second[i - 1]) {
        if (flips > 0) shortest = std::min(shortest, run), longest = std::max(longest, run);
        ++flips;
        run = 0;
      }
    }
    EXPECT_NEAR(flips, 2 * hz, 1) << hz << " Hz";
    const int half = 44100 / (2 * hz);
    EXPECT_GE(shortest, half) << hz << " Hz";
    EXPECT_LE(longest, half + 1) << hz << " Hz";
  }
  SquareWave wave;
  std::vector<int16_t> silence(100, 7);
  FillSquareWave(silence.data(), 100, 0, 44100, wave);
  EXPECT_EQ(silence, std::vector<int16_t>(100, 0));
}

TEST(WindowScaleTest, LargestWholeFactorThatFitsUpToTwo) {
  EXPECT_EQ(WindowScale(1920, 1080), 2);
  EXPECT_EQ(WindowScale(1920, 1040), 2);
  EXPECT_EQ(WindowScale(1280, 1024), 2);
  EXPECT_EQ(WindowScale(3840, 2160), 2);
  EXPECT_EQ(WindowScale(1366, 768), 1);
  EXPECT_EQ(WindowScale(1280, 1000), 1);  // no room for the title bar at 2x
  EXPECT_EQ(WindowScale(800, 600), 1);
  EXPECT_EQ(WindowScale(320, 200), 1);  // never below 1
}

}  // namespace
}  // namespace orv
