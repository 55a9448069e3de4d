#pragma once
// The board model and the rules of the game on 64-byte boards.
// Cell (column, row), both 1..8, lives at offset (column - 1) * 8 + (row - 1);
// the column is shown as A..H, the row as 1..8.

#include <array>
#include <cstdint>
#include <string>

namespace orv {

using Cell = uint8_t;        // 0 empty, 1 black, 2 white
using Side = uint8_t;        // 1 black, 2 white; the opponent of s is 3 - s
using PlayerKind = uint8_t;  // 0 human; 16 ORVEX's engine, 13 ORVAN's

constexpr Cell kEmpty = 0;
constexpr Side kBlack = 1;
constexpr Side kWhite = 2;

constexpr int Offset(int column, int row) { return (column - 1) * 8 + (row - 1); }
constexpr Side Opponent(Side s) { return static_cast<Side>(3 - s); }

// The final score: the disc difference with the empty squares credited to the winner.
constexpr int16_t FinalScore(int16_t own, int16_t other) {
  if (own > other) return static_cast<int16_t>(64 - 2 * other);
  if (own == other) return 0;
  return static_cast<int16_t>(2 * own - 64);
}

struct Board {
  std::array<Cell, 64> cells{};
  Cell& at(int column, int row) { return cells[Offset(column, row)]; }
  Cell at(int column, int row) const { return cells[Offset(column, row)]; }
  bool operator==(const Board&) const = default;
};

// A move: (column, row) 1..8; (0, 0) a pass or no move; (9, 9) the take-back request.
struct Square {
  uint8_t column = 0;
  uint8_t row = 0;
  bool operator==(const Square&) const = default;
};
constexpr Square kNoMove{0, 0};
constexpr Square kTakeBack{9, 9};

// The square's name: "C4" for (3, 4), "c4" in lower case; "--" for any square
// off the board (a pass, no move). A protocol with its own pass word checks
// for the pass first.
std::string SquareName(Square square);
std::string LowerSquareName(Square square);

// 1 where the side has a legal move, in the board's layout.
struct MoveMap {
  std::array<uint8_t, 64> cells{};
  uint8_t& at(int column, int row) { return cells[Offset(column, row)]; }
  uint8_t at(int column, int row) const { return cells[Offset(column, row)]; }
  bool operator==(const MoveMap&) const = default;
};

// One side's half of the stability analysis: discs held in 0..4 directions.
struct SideFeatures {
  int16_t Discs = 0;
  int16_t Level1 = 0, Level2 = 0, Level3 = 0, Level4 = 0, Level5 = 0;
  bool operator==(const SideFeatures&) const = default;
};
// Black's half, then white's.
struct StabilityFeatures {
  SideFeatures black, white;
  SideFeatures& of(Side s) { return s == kBlack ? black : white; }
  const SideFeatures& of(Side s) const { return s == kBlack ? black : white; }
  bool operator==(const StabilityFeatures&) const = default;
};
// Level field k (1..5) of one half.
inline int16_t LevelOf(const SideFeatures& f, int k) {
  switch (k) {
    case 1: return f.Level1;
    case 2: return f.Level2;
    case 3: return f.Level3;
    case 4: return f.Level4;
    default: return f.Level5;
  }
}

// The standard start: white on D4 and E5, black on E4 and D5; black to move.
// (The history index is reset by the game loop, which owns it.)
void StandardPosition(Board& board, Side& side);

// Plays (column, row) for `side` from `board` into `newBoard` (may be the same
// object). `legal` is 1 when the square encloses at least one disc; otherwise
// `newBoard` is an unchanged copy and `legal` is 0.
void PlayMove(const Board& board, int column, int row, Side side, Board& newBoard, uint8_t& legal);

// The legal moves of `side` as a map and their number; all 64 squares tested.
void GenerateMoveMap(const Board& board, Side side, MoveMap& moveMap, uint8_t& moveCount);

// The move maps of `side` and of its opponent in one pass.
void ScanMoveMaps(const Board& board, Side side, MoveMap& ownMap, uint8_t& ownCount,
                  MoveMap& oppMap, uint8_t& oppCount);

// Fills only the two Discs fields of `features`.
void CountDiscs(const Board& board, StabilityFeatures& features);

// Whether `side` has a legal move, and whether neither side has (the game is over).
bool SideHasMove(const Board& board, Side side);
bool GameOver(const Board& board);

}  // namespace orv
