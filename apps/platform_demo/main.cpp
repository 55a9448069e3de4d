// A small program of the platform layer alone: opens the window, draws a test
// card with every primitive, and echoes each key code on the screen and on
// standard output. Escape or "q" ends it; "t" plays a tone; "w" reads the
// clock for two seconds as an engine would (the window stays responsive).
//
//   platform_demo [--png FILE]    writes the framebuffer to FILE after every frame
//
// After each frame is shown it prints "frame N" (N from 0), so that a script
// knows when the window holds what FILE holds.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/format.h"
#include "platform/framebuffer.h"
#include "platform/runtime_error.h"
#include "platform/window.h"

namespace {

using namespace orv;

void DrawTestCard() {
  ClearScreen();
  // The sixteen colours with their numbers.
  for (int c = 0; c < 16; ++c) {
    SetColour(c);
    SetFillStyle(FillStyle::Solid);
    FillBar(c * 40, 0, c * 40 + 39, 29);
    SetColour(c == 15 || c == 14 ? 0 : 15);
    SetTextSize(1);
    DrawText(c * 40 + 4, 4, FormatInt(c));
  }
  // A corner of the board: green squares, white grid, discs and marks.
  for (int col = 1; col <= 3; ++col) {
    for (int row = 1; row <= 3; ++row) {
      const int x = col * 42, y = row * 42;
      SetColour(2);
      SetFillStyle(FillStyle::Solid);
      FillBar(x, y, x + 42, y + 42);
      SetColour(15);
      DrawLine(x, y, x + 42, y);
      DrawLine(x, y, x, y + 42);
      DrawLine(x, y + 42, x + 42, y + 42);
      DrawLine(x + 42, y, x + 42, y + 42);
      const int cell = (col + row) % 3;
      if (cell < 2) {
        SetColour(cell == 0 ? 0 : 15);
        FillCircle(x + 21, y + 21, 14);
      } else {
        SetColour(14);
        FillCircle(x + 21, y + 21, 2);
      }
    }
  }
  // The blue cursor frame on one square.
  SetColour(1);
  DrawLine(84, 84, 126, 84);
  DrawLine(84, 84, 84, 126);
  DrawLine(84, 126, 126, 126);
  DrawLine(126, 84, 126, 126);
  // Lines in every direction.
  SetColour(12);
  for (int i = 0; i <= 8; ++i) DrawLine(260, 120, 200 + i * 15, 40);
  SetColour(11);
  for (int i = 0; i <= 8; ++i) DrawLine(260, 120, 340, 40 + i * 20);
  // Text at both magnifications, all printable characters, and text cut at the edge.
  std::string all;
  for (int c = 32; c < 127; ++c) all.push_back(static_cast<char>(c));
  SetColour(15);
  SetTextSize(1);
  DrawText(8, 200, all.substr(0, 48));
  DrawText(8, 210, all.substr(48));
  SetTextSize(2);
  SetColour(14);
  DrawText(8, 226, all.substr(0, 39));
  DrawText(8, 244, all.substr(39, 39));
  DrawText(8, 262, all.substr(78));
  SetColour(4);
  DrawText(420, 105, "Cas     0.00 s");  // runs past the right edge
  SetColour(2);
  DrawText(420, 63, "ORVEX");
  SetColour(15);
  SetTextSize(1);
  DrawText(8, 300, "Keys: Escape or q ends, t tone, w two seconds of clock polling");
}

// The last keys, newest at the bottom, over an erased panel.
void DrawEcho(const std::vector<std::string>& lines) {
  SetFillStyle(FillStyle::Empty);
  FillBar(0, 320, 639, 479);
  SetFillStyle(FillStyle::Solid);
  SetTextSize(2);
  SetColour(14);
  DrawText(8, 322, "Klavesy:");
  SetColour(15);
  const size_t first = lines.size() > 8 ? lines.size() - 8 : 0;
  for (size_t i = first; i < lines.size(); ++i)
    DrawText(8, 340 + static_cast<int>(i - first) * 17, lines[i]);
}

std::string Describe(int key, int second) {
  if (key == 0) return "0 " + std::to_string(second) + " (arrow)";
  std::string text = std::to_string(key);
  if (key >= 32 && key < 127) text += std::string(" '") + static_cast<char>(key) + "'";
  if (key == 13) text += " Enter";
  if (key == 8) text += " Backspace";
  if (key == 27) text += " Escape";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pngPath;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      pngPath = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--png FILE]\n", argv[0]);
      return 2;
    }
  }
  std::string why;
  if (!CheckDisplay(&why)) {
    std::fprintf(stderr, "platform_demo: no display for the graphics window (%s)\n", why.c_str());
    return 1;
  }
  if (!OpenGraphics("ORV platform demo")) {
    std::fprintf(stderr, "platform_demo: the graphics window cannot be opened\n");
    return 1;
  }
  // Closing the window ends the program with status 0; say so first.
  SetWindowCloseHook([] {
    std::printf("window closed\n");
    std::fflush(stdout);
  });
  DrawTestCard();
  std::vector<std::string> echo;
  DrawEcho(echo);
  for (int frame = 0;; ++frame) {
    PresentScreen();
    std::string error;
    if (!pngPath.empty() && !WriteScreenPng(screen, pngPath, error))
      std::fprintf(stderr, "cannot write %s: %s\n", ShortenMiddle(pngPath).c_str(), error.c_str());
    std::printf("frame %d\n", frame);
    std::fflush(stdout);

    const int key = ReadKey();
    const int second = key == 0 ? ReadKey() : 0;
    std::printf("key %d%s\n", key, key == 0 ? (" " + std::to_string(second)).c_str() : "");
    std::fflush(stdout);
    if (key == 27 || key == 'q') break;
    if (key == 't') {
      ToneOn(440);
      DelayMilliseconds(200);
      ToneOff();
    }
    if (key == 'w') {
      const Seconds start = ReadClock();
      while (ReadClock() - start < 2.0) {
      }
    }
    echo.push_back(Describe(key, second));
    DrawEcho(echo);
  }
  RunShutdownHook();
  return 0;
}
