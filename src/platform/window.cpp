#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include <fcntl.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/framebuffer.h"
#include "platform/key_codes.h"
#include "platform/runtime_error.h"
#include "platform/window_keys.h"

namespace orv {
namespace {

constexpr int kAudioRate = 44100;
constexpr Uint32 kWaitRedrawMs = 40;  // redraw period while a key is awaited (25 a second)

struct WindowState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::array<uint32_t, kScreenWidth * kScreenHeight> argb{};
  std::array<uint8_t, kScreenWidth * kScreenHeight> shown{};  // the frame last presented
  bool exposed = false;                                       // the window system asks for a redraw
  Uint32 lastPresent = 0;
  bool textureValid = false;  // the texture holds `shown`

  SDL_AudioDeviceID audio = 0;
  std::atomic<int> toneHz{0};
  SquareWave tone;  // audio thread only

  std::deque<int> keys;  // typed ahead, in order

  bool scripted = false;
  std::vector<int> script;
  size_t scriptPos = 0;
  std::vector<int> tones;
  void (*closeHook)() = nullptr;
};
WindowState windowState;

void AudioCallback(void*, Uint8* stream, int len) {
  FillSquareWave(reinterpret_cast<int16_t*>(stream), len / static_cast<int>(sizeof(int16_t)),
                 windowState.toneHz.load(std::memory_order_relaxed), kAudioRate, windowState.tone);
}

void Present() {
  if (!windowState.renderer) return;
  // The texture is only refreshed when the framebuffer changed.
  if (!windowState.textureValid || windowState.shown != screen.pixels) {
    for (size_t i = 0; i < screen.pixels.size(); ++i)
      windowState.argb[i] = 0xFF000000u | PaletteRgb(screen.pixels[i]);
    windowState.shown = screen.pixels;
    SDL_UpdateTexture(windowState.texture, nullptr, windowState.argb.data(),
                      kScreenWidth * static_cast<int>(sizeof(uint32_t)));
    windowState.textureValid = true;
  }
  windowState.exposed = false;
  SDL_SetRenderDrawColor(windowState.renderer, 0, 0, 0, 255);
  SDL_RenderClear(windowState.renderer);
  SDL_RenderCopy(windowState.renderer, windowState.texture, nullptr, nullptr);
  SDL_RenderPresent(windowState.renderer);
  windowState.lastPresent = SDL_GetTicks();
}

[[noreturn]] void EndFromWindowClose() {
  // As a confirmed Escape: every file is closed between turns, so nothing is lost.
  if (windowState.closeHook) windowState.closeHook();
  RunShutdownHook();
  std::fflush(nullptr);
  std::exit(0);
}

void HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                        event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    windowState.exposed = true;
  }
  KeyEventCodes codes = TranslateEvent(event);
  if (codes.quit) EndFromWindowClose();
  for (int i = 0; i < codes.count; ++i) windowState.keys.push_back(codes.codes[i]);
}

void PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

// Called from ReadClock while an engine thinks: events are taken in (keys are
// kept for later) and the window is redrawn when its picture is out of date.
void ClockPollHook() {
  if (!windowState.window) return;
  PumpEvents();
  if (windowState.exposed || windowState.shown != screen.pixels) Present();
}

void PresentIfDue() {
  if (windowState.exposed || SDL_GetTicks() - windowState.lastPresent >= kWaitRedrawMs) Present();
}

bool UsingScript() { return windowState.scripted || !windowState.window; }

// Runs `init` with standard error silenced: probing video and audio drivers
// makes system libraries print lines about devices that are not there.
template <typename Init>
int Quietly(Init init) {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  const int result = init();
  if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
  if (null >= 0) close(null);
  if (saved >= 0) close(saved);
  return result;
}

// Starts SDL's video on a driver that shows a window to a person; the
// off-screen and dummy drivers do not count as a display.
bool InitVideo(std::string* why) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (Quietly([] { return SDL_InitSubSystem(SDL_INIT_VIDEO); }) != 0) {
    if (why) *why = SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool visible = driver && std::strcmp(driver, "offscreen") != 0 &&
                       std::strcmp(driver, "dummy") != 0 && SDL_GetNumVideoDisplays() > 0;
  if (!visible) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (why) *why = "no display found";
    return false;
  }
  return true;
}

}  // namespace

void FillSquareWave(int16_t* out, int samples, int hz, int rate, SquareWave& wave) {
  constexpr int16_t kAmplitude = 3000;
  for (int i = 0; i < samples; ++i) {
    if (hz <= 0) {
      out[i] = 0;
      continue;
    }
    // The level flips every half period: the phase counts 2 hz per sample
    // and a flip is due at each multiple of the sample rate.
    wave.phase += 2 * hz;
    while (wave.phase >= rate) {
      wave.phase -= rate;
      wave.high = !wave.high;
    }
    out[i] = wave.high ? kAmplitude : static_cast<int16_t>(-kAmplitude);
  }
}

KeyEventCodes TranslateEvent(const SDL_Event& event) {
  KeyEventCodes out;
  auto add = [&out](int code) { out.codes[out.count++] = code; };
  // An arrow key arrives as the extended-key code and its own.
  auto arrow = [&add](int code) {
    add(kKeyExtended);
    add(code);
  };
  switch (event.type) {
    case SDL_QUIT: out.quit = true; break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) out.quit = true;
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode key = event.key.keysym.sym;
      const bool numLock = (event.key.keysym.mod & KMOD_NUM) != 0;
      switch (key) {
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: add(kKeyEnter); break;
        case SDLK_BACKSPACE: add(kKeyBackspace); break;
        case SDLK_ESCAPE: add(kKeyEscape); break;
        case SDLK_UP: arrow(kKeyUp); break;
        case SDLK_LEFT: arrow(kKeyLeft); break;
        case SDLK_RIGHT: arrow(kKeyRight); break;
        case SDLK_DOWN: arrow(kKeyDown); break;
        // With Num Lock on the keypad's digits arrive as text instead.
        case SDLK_KP_8:
          if (!numLock) arrow(kKeyUp);
          break;
        case SDLK_KP_4:
          if (!numLock) arrow(kKeyLeft);
          break;
        case SDLK_KP_6:
          if (!numLock) arrow(kKeyRight);
          break;
        case SDLK_KP_2:
          if (!numLock) arrow(kKeyDown);
          break;
        default: break;
      }
      break;
    }
    case SDL_TEXTINPUT:
      for (const char* p = event.text.text; *p && out.count < SDL_TEXTINPUTEVENT_TEXT_SIZE; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 32 && c < 127) add(c);  // printable ASCII; other characters mean nothing here
      }
      break;
    default: break;
  }
  return out;
}

int WindowScale(int usableWidth, int usableHeight) {
  // Room for the title bar and the frame of the window manager.
  constexpr int kDecoration = 64;
  const int fit =
      std::min(usableWidth / kScreenWidth, (usableHeight - kDecoration) / kScreenHeight);
  return std::clamp(fit, 1, 2);
}

bool CheckDisplay(std::string* why) {
  if (windowState.window) return true;
  if (!InitVideo(why)) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

bool OpenGraphics(const char* title) {
  if (windowState.window) return true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (!InitVideo(nullptr)) return false;
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = WindowScale(usable.w, usable.h);
  windowState.window =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                       kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  if (windowState.window) {
    windowState.renderer = SDL_CreateRenderer(windowState.window, -1, 0);
    if (!windowState.renderer)
      windowState.renderer = SDL_CreateRenderer(windowState.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (windowState.renderer) {
    windowState.texture =
        SDL_CreateTexture(windowState.renderer, SDL_PIXELFORMAT_ARGB8888,
                          SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  }
  if (!windowState.texture) {
    CloseGraphics();
    return false;
  }
  // Whole-factor scaling inside the window, letter-boxed, pixels kept square and sharp.
  SDL_RenderSetLogicalSize(windowState.renderer, kScreenWidth, kScreenHeight);
  SDL_RenderSetIntegerScale(windowState.renderer, SDL_TRUE);
  SDL_StartTextInput();

  // Sound is optional: without an audio device tones are silent.
  if (Quietly([] { return SDL_InitSubSystem(SDL_INIT_AUDIO); }) == 0) {
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = AudioCallback;
    windowState.audio = static_cast<SDL_AudioDeviceID>(Quietly(
        [&] { return static_cast<int>(SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0)); }));
    if (windowState.audio) SDL_PauseAudioDevice(windowState.audio, 0);
  }

  SetShutdownHook(CloseGraphics);
  SetClockPollHook(ClockPollHook);
  PumpEvents();
  Present();
  return true;
}

void CloseGraphics() {
  SetClockPollHook(nullptr);
  windowState.toneHz = 0;
  if (windowState.audio) SDL_CloseAudioDevice(windowState.audio);
  windowState.textureValid = false;
  windowState.audio = 0;
  if (windowState.texture) SDL_DestroyTexture(windowState.texture);
  if (windowState.renderer) SDL_DestroyRenderer(windowState.renderer);
  if (windowState.window) SDL_DestroyWindow(windowState.window);
  windowState.texture = nullptr;
  windowState.renderer = nullptr;
  windowState.window = nullptr;
  windowState.keys.clear();
  if (SDL_WasInit(SDL_INIT_EVERYTHING)) SDL_Quit();
}

bool GraphicsOpen() { return windowState.window != nullptr; }

void SetWindowCloseHook(void (*hook)()) { windowState.closeHook = hook; }

void PresentScreen() {
  if (!windowState.window) return;
  PumpEvents();
  Present();
}

int ReadKey() {
  if (UsingScript()) {
    auto& s = windowState;
    while (s.scriptPos < s.script.size() && s.script[s.scriptPos] == kNoKeyYet) ++s.scriptPos;
    if (s.scriptPos >= s.script.size()) throw ScriptEnded{};
    return s.script[s.scriptPos++];
  }
  PumpEvents();
  Present();  // the screen is up to date whenever a key is awaited
  while (windowState.keys.empty()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(kWaitRedrawMs))) HandleEvent(event);
    PumpEvents();
    PresentIfDue();
  }
  const int key = windowState.keys.front();
  windowState.keys.pop_front();
  return key;
}

bool KeyWaiting() {
  if (UsingScript()) {
    auto& s = windowState;
    if (s.scriptPos >= s.script.size()) throw ScriptEnded{};
    if (s.script[s.scriptPos] == kNoKeyYet) {
      ++s.scriptPos;
      return false;
    }
    return true;
  }
  PumpEvents();
  PresentIfDue();
  if (!windowState.keys.empty()) return true;
  // Nothing yet: sleep until an event comes, at most 10 ms, so no core spins.
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, 10)) HandleEvent(event);
  PumpEvents();
  return !windowState.keys.empty();
}

void UseScriptedKeys(std::vector<int> keys) {
  windowState.scripted = true;
  windowState.script = std::move(keys);
  windowState.scriptPos = 0;
}

void UseRealKeys() {
  windowState.scripted = false;
  windowState.script.clear();
  windowState.scriptPos = 0;
}

size_t ScriptedKeysLeft() {
  size_t left = 0;
  for (size_t i = windowState.scriptPos; i < windowState.script.size(); ++i)
    left += windowState.script[i] != kNoKeyYet;
  return left;
}

void ToneOn(int hz) {
  windowState.tones.push_back(hz);
  windowState.toneHz = hz;
}

void ToneOff() { windowState.toneHz = 0; }

bool ToneSounding() { return windowState.toneHz.load() > 0; }

std::vector<int>& RecordedTones() { return windowState.tones; }

}  // namespace orv
