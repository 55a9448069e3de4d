/*
 * Finds legal moves in two independent ways. RefPlayMove starts at one square and walks outwards
 * over opponent discs, and RefGenerateMoveMap repeats it for the whole board. RefScanMoveMaps
 * instead sweeps lines from ScanLines through the automaton in Scan, which marks moves for both
 * sides in one pass. Cells hold 0 for empty, 1 for black and 2 for white, so 3 - side is the
 * opponent.
 */
#include "reference/board_reference.h"

#include <vector>

namespace orv::ref {

namespace {

bool OnBoard(int c, int r) { return c >= 1 && c <= 8 && r >= 1 && r <= 8; }

struct Pos {
  int c, r;
};

// The scanned lines in their stated direction: columns, rows, the diagonals
// column - row = -5..5 (both rising), the anti-diagonals column + row = 4..14
// (column falling, row rising).
std::vector<std::vector<Pos>> ScanLines() {
  std::vector<std::vector<Pos>> lines;
  for (int c = 1; c <= 8; ++c) {
    std::vector<Pos> line;
    for (int r = 1; r <= 8; ++r) line.push_back({c, r});
    lines.push_back(line);
  }
  for (int r = 1; r <= 8; ++r) {
    std::vector<Pos> line;
    for (int c = 1; c <= 8; ++c) line.push_back({c, r});
    lines.push_back(line);
  }
  // Diagonals beyond 5 have at most two squares, too short for an own disc, an opponent disc and
  // an empty square. For d = -5 the line is (1,6), (2,7), (3,8).
  for (int d = -5; d <= 5; ++d) {
    std::vector<Pos> line;
    for (int c = 1; c <= 8; ++c) {
      int r = c - d;
      if (OnBoard(c, r)) line.push_back({c, r});
    }
    lines.push_back(line);
  }
  for (int s = 4; s <= 14; ++s) {
    std::vector<Pos> line;
    for (int c = 8; c >= 1; --c) {
      int r = s - c;
      if (OnBoard(c, r)) line.push_back({c, r});
    }
    lines.push_back(line);
  }
  return lines;
}

// One scan of `line`, forwards (step +1) or backwards (step -1).
void Scan(const Board& board, Side side, const std::vector<Pos>& line, int step, MoveMap& ownMap,
          MoveMap& oppMap) {
  // 0: nothing useful behind; 1: opponent run with no own disc before it; 2: own run after
  // opponent discs; 3: own run with none before it; 4: opponent run after an own disc. An empty
  // square is a move only in states 2 and 4: own, opponent, empty goes 0, 3, 4 and marks ownMap.
  int state = 0;
  const int n = static_cast<int>(line.size());
  for (int i = 0; i < n; ++i) {
    const Pos& p = line[step > 0 ? i : n - 1 - i];
    Cell cell = board.at(p.c, p.r);
    bool own = cell == side;
    bool opp = cell == 3 - side;
    switch (state) {
      case 0:
        state = own ? 3 : opp ? 1 : 0;
        break;
      case 1:
        state = own ? 2 : opp ? 1 : 0;
        break;
      case 2:
        if (own) state = 2;
        else if (opp) state = 4;
        else {
          oppMap.at(p.c, p.r) = 1;
          state = 0;
        }
        break;
      case 3:
        state = own ? 3 : opp ? 4 : 0;
        break;
      case 4:
        if (own) state = 2;
        else if (opp) state = 4;
        else {
          ownMap.at(p.c, p.r) = 1;
          state = 0;
        }
        break;
    }
  }
}

}  // namespace

void RefPlayMove(const Board& board, int column, int row, Side side, Board& newBoard,
                 uint8_t& legal) {
  newBoard = board;
  legal = 0;
  if (board.at(column, row) != 0) return;
  // Directions share no square but the origin, so flips made in place cannot disturb a later one.
  // The pair (0, 0) drops out because the origin never holds an opponent disc.
  for (int dc = -1; dc <= 1; ++dc) {
    for (int dr = -1; dr <= 1; ++dr) {
      int c = column + dc, r = row + dr;
      if (!OnBoard(c, r) || board.at(c, r) != 3 - side) continue;
      int k = 1;
      c = column + 2 * dc;
      r = row + 2 * dr;
      while (OnBoard(c, r)) {
        if (board.at(c, r) == 3 - side) {
          ++k;
          c += dc;
          r += dr;
        } else if (board.at(c, r) == 0) {
          break;
        } else {
          legal = 1;
          newBoard.at(column, row) = side;
          // k is the length of the enclosed run.
          for (int j = 1; j <= k; ++j) newBoard.at(column + j * dc, row + j * dr) = side;
          break;
        }
      }
    }
  }
}

void RefGenerateMoveMap(const Board& board, Side side, MoveMap& moveMap, uint8_t& moveCount) {
  moveCount = 0;
  for (int c = 1; c <= 8; ++c) {
    for (int r = 1; r <= 8; ++r) {
      Board scratch;
      uint8_t legal;
      RefPlayMove(board, c, r, side, scratch, legal);
      moveMap.at(c, r) = legal;
      if (legal == 1) ++moveCount;
    }
  }
}

void RefScanMoveMaps(const Board& board, Side side, MoveMap& ownMap, uint8_t& ownCount,
                     MoveMap& oppMap, uint8_t& oppCount) {
  static const std::vector<std::vector<Pos>> lines = ScanLines();
  // Scan only ever writes ones, so old marks must be cleared first.
  ownMap = MoveMap{};
  oppMap = MoveMap{};
  for (const auto& line : lines) {
    Scan(board, side, line, +1, ownMap, oppMap);
    Scan(board, side, line, -1, ownMap, oppMap);
  }
  // Counted from the finished maps because several lines may mark the same square.
  ownCount = 0;
  oppCount = 0;
  for (int i = 0; i < 64; ++i) {
    if (ownMap.cells[i] == 1) ++ownCount;
    if (oppMap.cells[i] == 1) ++oppCount;
  }
}

void RefCountDiscs(const Board& board, StabilityFeatures& features) {
  int16_t black = 0, white = 0;
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r) {
      if (board.at(c, r) == 1) ++black;
      if (board.at(c, r) == 2) ++white;
    }
  // Other fields of features keep their values.
  features.black.Discs = black;
  features.white.Discs = white;
}

}  // namespace orv::ref
