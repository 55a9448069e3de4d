#include "screen/board_display.h"

#include "platform/format.h"
#include "platform/framebuffer.h"
#include "platform/layout.h"
#include "platform/palette.h"
#include "screen/screen_state.h"

namespace orv {

ScreenState screenState;

namespace {

std::string PlayerName(Side side) {
  return screenState.playerKind[side] == 0 ? screenState.opponentName
                                           : std::string(screenState.programName);
}

}  // namespace

std::string SquareText(Square square) {
  const std::string name = SquareName(square);
  return name == "--" ? "pass" : name;
}

void DrawFrame(int column, int row, int colour) {
  SetColour(colour);
  SetFillStyle(FillStyle::Empty);
  const int x = column * u, y = row * u;
  DrawLine(x, y, x + u, y);
  DrawLine(x, y, x, y + u);
  DrawLine(x, y + u, x + u, y + u);
  DrawLine(x + u, y, x + u, y + u);
}

void DrawScreen(const Board& board, const MoveMap& moveMap, const StabilityFeatures& features,
                Side sideToMove, Square lastMove, Seconds blackUsed, Seconds whiteUsed,
                PlayerKind kindToMove) {
  ClearScreen();

  for (int c = 1; c <= 8; ++c) {
    Text(c * u + u / 2, u / 2, kColourWhite, 1, std::string(1, static_cast<char>(64 + c)));
  }

  for (int c = 1; c <= 8; ++c) {
    for (int r = 1; r <= 8; ++r) {
      SetColour(kColourGreen);
      SetFillStyle(FillStyle::Solid);
      FillBar(c * u, r * u, c * u + u, r * u + u);
      DrawFrame(c, r, 15);
    }
  }

  for (int i = 1; i <= 8; ++i) {
    Text(u / 2, i * u + u / 2, kColourWhite, 1, FormatInt(i));
    for (int r = 1; r <= 8; ++r) {
      const int cx = static_cast<int>((i + 0.5) * u), cy = static_cast<int>((r + 0.5) * u);
      const Cell cell = board.at(i, r);
      if (cell == kBlack || cell == kWhite) {
        SetColour(cell == kBlack ? kColourBlack : kColourWhite);
        SetFillStyle(FillStyle::Solid);
        FillCircle(cx, cy, u / 3);
      } else if (moveMap.at(i, r) != 0 && kindToMove == 0) {
        SetColour(kColourYellow);
        SetFillStyle(FillStyle::Solid);
        FillCircle(cx, cy, 2);
      }
    }
  }

  const int x = 10 * u;
  Text(x, u, kColourWhite, 2, "Cerny : ");
  Text(x, static_cast<int>(1.5 * u), kColourGreen, 2, PlayerName(kBlack));
  Text(x, 2 * u, kColourYellow, 2, "Kamenu " + FormatInt(features.black.Discs));
  Text(x, static_cast<int>(2.5 * u), kColourRed, 2, "Cas " + FormatReal(blackUsed, 8, 2) + " s");
  Text(x, static_cast<int>(3.5 * u), kColourWhite, 2, "Bily : ");
  Text(x, 4 * u, kColourGreen, 2, PlayerName(kWhite));
  Text(x, static_cast<int>(4.5 * u), kColourYellow, 2, "Kamenu " + FormatInt(features.white.Discs));
  Text(x, 5 * u, kColourRed, 2, "Cas " + FormatReal(whiteUsed, 8, 2) + " s");
  Text(x, 6 * u, kColourWhite, 2, sideToMove == kBlack ? "Na tahu cerny " : "Na tahu bily");
  Text(x, 7 * u, kColourBlue, 2, "Posledni tah");
  Text(12 * u, static_cast<int>(7.5 * u), kColourYellow, 2, SquareText(lastMove));
  Text(9 * u, static_cast<int>(9.5 * u), kColourGreen, 1, "Tah lze vratit pomoci backspace");
}

}  // namespace orv
