// Pixel tests of the drawing primitives and the font on the framebuffer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "platform/font8x8.h"
#include "platform/framebuffer.h"

namespace orv {
namespace {

using Pixels = std::set<std::pair<int, int>>;

int At(int x, int y) { return screen.pixels[y * kScreenWidth + x]; }

// Every pixel of `colour`.
Pixels PixelsOf(int colour) {
  Pixels out;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (At(x, y) == colour) out.insert({x, y});
  return out;
}

size_t CountOf(int colour) {
  size_t n = 0;
  for (uint8_t p : screen.pixels) n += p == colour;
  return n;
}

class FramebufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = Screen{};
    ClearScreen();
  }
  // A background of colour 3, so that painting background colour 0 shows.
  void Paper() { screen.pixels.fill(3); }
};

TEST_F(FramebufferTest, LineHasBothEndsAndBresenhamSteps) {
  SetColour(15);
  DrawLine(10, 20, 15, 22);
  EXPECT_EQ(PixelsOf(15), (Pixels{{10, 20}, {11, 20}, {12, 21}, {13, 21}, {14, 22}, {15, 22}}));

  ClearScreen();
  DrawLine(5, 5, 5, 5);  // a point
  EXPECT_EQ(PixelsOf(15), (Pixels{{5, 5}}));

  ClearScreen();
  DrawLine(42, 84, 42, 42);  // vertical, drawn upwards
  Pixels column;
  for (int y = 42; y <= 84; ++y) column.insert({42, y});
  EXPECT_EQ(PixelsOf(15), column);
}

// Any line: one pixel per step of the longer axis, each step moves by at most
// one on the other axis, every pixel within half a pixel of the ideal line.
TEST_F(FramebufferTest, RandomLinesFollowTheIdealLine) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> xs(-50, 690), ys(-50, 530);
  const int lines = std::getenv("ORV_SANITIZED") ? 150 : 600;
  for (int n = 0; n < lines; ++n) {
    const int x1 = xs(rng), y1 = ys(rng), x2 = xs(rng), y2 = ys(rng);
    ClearScreen();
    SetColour(1 + n % 15);
    DrawLine(x1, y1, x2, y2);
    const Pixels got = PixelsOf(1 + n % 15);
    const int dx = x2 - x1, dy = y2 - y1;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int steps = std::max(std::abs(dx), std::abs(dy));
    Pixels expectedOnScreen;
    for (int i = 0; i <= steps; ++i) {
      // On the major axis pixel i is exact; on the minor axis it is the ideal
      // coordinate rounded (a tie may go either way).
      const double t = steps ? static_cast<double>(i) / steps : 0;
      const int major = xMajor ? x1 + (dx >= 0 ? i : -i) : y1 + (dy >= 0 ? i : -i);
      const double ideal = xMajor ? y1 + t * dy : x1 + t * dx;
      bool found = false, offScreen = false;
      for (int minor : {static_cast<int>(std::floor(ideal)), static_cast<int>(std::ceil(ideal))}) {
        if (std::abs(minor - ideal) > 0.5 + 1e-9) continue;
        const auto p = xMajor ? std::make_pair(major, minor) : std::make_pair(minor, major);
        if (p.first < 0 || p.first >= kScreenWidth || p.second < 0 || p.second >= kScreenHeight) {
          offScreen = true;
        } else if (!found && got.count(p)) {
          found = true;
          expectedOnScreen.insert(p);
        }
      }
      found = found || offScreen;
      ASSERT_TRUE(found) << "line (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ") step "
                         << i;
    }
    ASSERT_EQ(got, expectedOnScreen)
        << "line (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
  }
}

TEST_F(FramebufferTest, LineIgnoresTheFillStyle) {
  SetColour(4);
  SetFillStyle(FillStyle::Empty);
  DrawLine(0, 0, 3, 0);
  EXPECT_EQ(PixelsOf(4).size(), 4u);
}

TEST_F(FramebufferTest, BarIncludesBothCornersInAnyOrder) {
  for (auto [x1, y1, x2, y2] :
       {std::tuple{10, 20, 13, 22}, std::tuple{13, 22, 10, 20}, std::tuple{13, 20, 10, 22}}) {
    ClearScreen();
    SetColour(2);
    FillBar(x1, y1, x2, y2);
    Pixels expected;
    for (int y = 20; y <= 22; ++y)
      for (int x = 10; x <= 13; ++x) expected.insert({x, y});
    EXPECT_EQ(PixelsOf(2), expected) << x1 << "," << y1 << "," << x2 << "," << y2;
  }
}

TEST_F(FramebufferTest, EmptyFillErasesToTheBackground) {
  Paper();
  SetColour(4);
  SetFillStyle(FillStyle::Empty);
  FillBar(470, 105, 639, 126);
  EXPECT_EQ(CountOf(0), 170u * 22u);
  EXPECT_EQ(At(469, 105), 3);
  EXPECT_EQ(At(470, 104), 3);
  EXPECT_EQ(At(639, 127), 3);
  EXPECT_EQ(At(639, 126), 0);
  EXPECT_TRUE(PixelsOf(4).empty());
}

TEST_F(FramebufferTest, BarsAreClippedAtEveryEdge) {
  SetColour(14);
  FillBar(-100, -100, 2, 1);
  FillBar(637, 478, 10000, 10000);
  EXPECT_EQ(PixelsOf(14).size(), 3u * 2u + 3u * 2u);
  EXPECT_EQ(At(0, 0), 14);
  EXPECT_EQ(At(639, 479), 14);
}

// The disc of radius r is every pixel whose centre lies within r + 1/2 of the
// disc's centre, all of it in the drawing colour.
Pixels Disc(int cx, int cy, int r) {
  Pixels out;
  for (int y = cy - r - 1; y <= cy + r + 1; ++y)
    for (int x = cx - r - 1; x <= cx + r + 1; ++x)
      if (std::hypot(x - cx, y - cy) <= r + 0.5 && x >= 0 && y >= 0 && x < kScreenWidth &&
          y < kScreenHeight)
        out.insert({x, y});
  return out;
}

TEST_F(FramebufferTest, CircleOfRadiusTwoIsAFiveByFiveWithoutCorners) {
  SetColour(14);
  FillCircle(63, 105, 2);
  Pixels expected;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (std::abs(dx) != 2 || std::abs(dy) != 2) expected.insert({63 + dx, 105 + dy});
  EXPECT_EQ(PixelsOf(14), expected);
  EXPECT_EQ(expected, Disc(63, 105, 2));
}

TEST_F(FramebufferTest, CircleOfRadiusFourteenIsFilledAndRound) {
  Paper();
  SetColour(0);  // a black disc on a green square, as on the board
  FillCircle(63, 63, 14);
  EXPECT_EQ(PixelsOf(0), Disc(63, 63, 14));
  // Width 29 through the centre, 1 + 2 * 3 pixels on the outermost rows.
  EXPECT_EQ(At(49, 63), 0);
  EXPECT_EQ(At(77, 63), 0);
  EXPECT_EQ(At(48, 63), 3);
  EXPECT_EQ(At(78, 63), 3);
  EXPECT_EQ(At(63, 49), 0);
  EXPECT_EQ(At(63, 48), 3);
  int top = 0;
  for (int x = 40; x < 90; ++x) top += At(x, 49) == 0;
  EXPECT_EQ(top, 7);
}

TEST_F(FramebufferTest, CirclesAreClippedAndDegenerateOnesAreSafe) {
  SetColour(15);
  FillCircle(0, 479, 14);
  EXPECT_EQ(PixelsOf(15), Disc(0, 479, 14));
  ClearScreen();
  FillCircle(10, 10, 0);
  EXPECT_EQ(PixelsOf(15), (Pixels{{10, 10}}));
  ClearScreen();
  FillCircle(10, 10, -3);
  EXPECT_TRUE(PixelsOf(15).empty());
}

// The pixels the text should paint, from the glyph table, at magnification m.
Pixels TextPixels(int x, int y, const std::string& text, int m) {
  Pixels out;
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = GlyphOf(static_cast<unsigned char>(text[i]));
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (g[row] & (0x80 >> col))
          for (int sy = 0; sy < m; ++sy)
            for (int sx = 0; sx < m; ++sx) {
              const int px = x + static_cast<int>(i) * 8 * m + col * m + sx, py = y + row * m + sy;
              if (px >= 0 && py >= 0 && px < kScreenWidth && py < kScreenHeight)
                out.insert({px, py});
            }
  }
  return out;
}

TEST_F(FramebufferTest, TextPaintsOnlyTheCharactersPixels) {
  for (int m : {1, 2}) {
    Paper();
    SetColour(14);
    SetTextSize(m);
    DrawText(420, 105, "Cas 0.00 s");
    const Pixels painted = PixelsOf(14);
    EXPECT_EQ(painted, TextPixels(420, 105, "Cas 0.00 s", m)) << "magnification " << m;
    // Everything else, the gaps and the blank included, keeps its colour.
    EXPECT_EQ(CountOf(3), kScreenWidth * kScreenHeight - painted.size());
    // The characters stand 8 * m apart, top-left corner at the given point.
    EXPECT_TRUE(painted.count({420 + 2 * m, 105}));  // top of "C"
    EXPECT_FALSE(painted.count({420 - 1, 105}));
  }
}

TEST_F(FramebufferTest, MagnificationTwoDoublesEveryPixel) {
  SetColour(15);
  SetTextSize(1);
  DrawText(0, 0, "Hra");
  const Pixels small = PixelsOf(15);
  ClearScreen();
  SetTextSize(2);
  DrawText(100, 200, "Hra");
  Pixels big;
  for (auto [x, y] : small)
    for (int s = 0; s < 4; ++s) big.insert({100 + 2 * x + s % 2, 200 + 2 * y + s / 2});
  EXPECT_EQ(PixelsOf(15), big);
}

TEST_F(FramebufferTest, TextIsClippedAtTheEdgesWithoutWrapping) {
  struct Case {
    int x, y, m;
    const char* text;
  } cases[] = {
      {420, 100, 2, "Chcete opravdu vratit tah ? a/n"},  // runs past the right edge
      {630, 476, 1, "MW"},                               // right and bottom at once
      {-5, -3, 2, "WM"},                                 // left and top
      {636, 0, 2, "H"},
      {0, 470, 2, "E_g"},
  };
  for (const Case& c : cases) {
    ClearScreen();
    SetColour(15);
    SetTextSize(c.m);
    DrawText(c.x, c.y, c.text);
    const Pixels painted = PixelsOf(15);
    EXPECT_FALSE(painted.empty()) << c.text;
    EXPECT_EQ(painted, TextPixels(c.x, c.y, c.text, c.m)) << c.text << " at " << c.x << "," << c.y;
  }
  // Text wholly off the screen paints nothing.
  ClearScreen();
  DrawText(640, 0, "A");
  DrawText(0, 480, "A");
  DrawText(-16, 0, "A");
  DrawText(2000000000, 2000000000, "AAAA");
  EXPECT_TRUE(PixelsOf(15).empty());
}

TEST(FontTest, EveryPrintableCharacterHasItsOwnGlyph) {
  std::set<Glyph> seen;
  for (int c = 33; c < 127; ++c) {
    const Glyph& g = GlyphOf(static_cast<unsigned char>(c));
    EXPECT_NE(g, Glyph{}) << "blank glyph for '" << static_cast<char>(c) << "'";
    EXPECT_TRUE(seen.insert(g).second) << "'" << static_cast<char>(c) << "' looks like another";
  }
  EXPECT_EQ(GlyphOf(' '), Glyph{});
  EXPECT_EQ(GlyphOf(200), Glyph{});
  EXPECT_EQ(GlyphOf(7), Glyph{});
}

TEST_F(FramebufferTest, ClearScreenPaintsTheBackground) {
  Paper();
  SetColour(15);
  ClearScreen();
  EXPECT_EQ(CountOf(0), static_cast<size_t>(kScreenWidth * kScreenHeight));
}

TEST_F(FramebufferTest, PngKeepsEveryPixel) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) screen.pixels[y * kScreenWidth + x] = (x / 7 + y) % 16;
  const std::string path = ::testing::TempDir() + "screen_roundtrip.png";
  std::string error;
  ASSERT_TRUE(WriteScreenPng(screen, path, error)) << error;
  auto back = std::make_unique<Screen>();
  ASSERT_TRUE(ReadScreenPng(path, *back));
  EXPECT_EQ(back->pixels, screen.pixels);
  EXPECT_FALSE(ReadScreenPng(path + ".missing", *back));
  // The reason comes back to the caller, who words the message.
  EXPECT_FALSE(WriteScreenPng(screen, ::testing::TempDir() + "no/such/dir.png", error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(WriteScreenPng(screen, "/dev/full", error));
  EXPECT_EQ(error, "No space left on device");
}

TEST(PaletteTest, StandardColours) {
  EXPECT_EQ(PaletteRgb(0), 0x000000u);
  EXPECT_EQ(PaletteRgb(1), 0x0000AAu);
  EXPECT_EQ(PaletteRgb(2), 0x00AA00u);
  EXPECT_EQ(PaletteRgb(4), 0xAA0000u);
  EXPECT_EQ(PaletteRgb(6), 0xAA5500u);
  EXPECT_EQ(PaletteRgb(14), 0xFFFF55u);
  EXPECT_EQ(PaletteRgb(15), 0xFFFFFFu);
}

}  // namespace
}  // namespace orv
