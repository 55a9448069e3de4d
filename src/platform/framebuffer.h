#pragma once
// The 640 x 480 screen with the standard 16-colour palette, as colour indices,
// and our own drawing primitives and 8 x 8 font on it. Pure: no window here.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

enum class FillStyle { Solid, Empty };  // Empty paints the background colour

struct Screen {
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};  // row-major, origin top left
  uint8_t colour = 15;
  FillStyle fill = FillStyle::Solid;
  int textSize = 1;  // magnification 1 (8 x 8) or 2 (16 x 16)
  uint8_t background = 0;
};
extern Screen screen;  // the program's one screen

// RGB of palette entry i (0 black, 1 blue #0000AA, 2 green #00AA00, 4 red #AA0000,
// 14 yellow #FFFF55, 15 white #FFFFFF, ...).
uint32_t PaletteRgb(int index);

void SetColour(int colour);
void SetFillStyle(FillStyle style);
void SetTextSize(int magnification);
void ClearScreen();
void DrawLine(int x1, int y1, int x2, int y2);
void FillBar(int x1, int y1, int x2, int y2);  // both corners included
void FillCircle(int x, int y, int radius);     // outline and interior in the colour
// Text with the top-left corner of its first character at (x, y); only the
// character pixels are painted; clipped at the screen's edges.
void DrawText(int x, int y, std::string_view text);
// DrawText in `colour` at magnification `size` (both stay set afterwards).
void Text(int x, int y, int colour, int size, std::string_view text);

// Writes the screen as a PNG (for tests and people); false when the file
// cannot be written, `error` then the reason ("No space left on device"), for
// the caller's message.
bool WriteScreenPng(const Screen& s, const std::string& path, std::string& error);
// Reads a 640 x 480 PNG back into colour indices; false when the file cannot
// be read or holds a colour outside the palette (such pixels become 0).
bool ReadScreenPng(const std::string& path, Screen& s);

}  // namespace orv
