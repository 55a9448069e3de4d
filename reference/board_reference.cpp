/*
 * Plays and finds moves on plain cell arrays and makes random boards to test with. Legality is
 * worked out in two independent ways: RefPlayMove walks outwards from one square and
 * RefGenerateMoveMap repeats that for all 64, while RefScanMoveMaps sweeps whole lines and finds
 * both sides' moves at once. The generators draw from the caller's rng, so a given seed and order
 * of calls repeats the same boards. Cells hold 0 for empty and 1 or 2 for a side, which makes 3 -
 * side the opponent.
 */
#include "reference/board_reference.h"

#include <utility>
#include <vector>

#include "board/bitboard.h"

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
  // Shorter diagonals are left out because a move needs three squares in line: the empty one, an
  // opponent disc and an own disc. At d = 5 the squares are (6,1), (7,2) and (8,3). With 8 + 8 +
  // 11 + 11 = 38 lines, two directions make 76 scans.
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
  // State 0 follows an empty square or the start; 1 is an opponent run and 3 an own run with
  // nothing behind it. State 2 is an own run with an opponent disc behind it, 4 an opponent run
  // with an own disc behind it. An empty square therefore is a move for the opponent in state 2
  // and for `side` in state 4. For side X, "XO-" goes 0, 3, 4 and marks the third square in
  // ownMap.
  int state = 0;
  const int n = static_cast<int>(line.size());
  for (int i = 0; i < n; ++i) {
    const Pos& p = line[step > 0 ? i : n - 1 - i];
    Cell cell = board.at(p.c, p.r);
    bool own = cell == side;
    bool opp = cell == 3 - side;
    switch (state) {
      case 0: state = own ? 3 : opp ? 1 : 0; break;
      case 1: state = own ? 2 : opp ? 1 : 0; break;
      case 2:
        if (own)
          state = 2;
        else if (opp)
          state = 4;
        else {
          oppMap.at(p.c, p.r) = 1;
          state = 0;
        }
        break;
      case 3: state = own ? 3 : opp ? 4 : 0; break;
      case 4:
        if (own)
          state = 2;
        else if (opp)
          state = 4;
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
  for (int dc = -1; dc <= 1; ++dc) {
    for (int dr = -1; dr <= 1; ++dr) {
      int c = column + dc, r = row + dr;
      // This also skips dc = dr = 0, where the loop below would never advance: the target square
      // is empty, or already holds `side`, and so never an opponent disc.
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
          // The run is closed, so its k discs flip. With the move in column 3, opponent discs in 4
          // and 5 and an own disc in 6, k is 2. Writing through an aliased board is harmless,
          // since the other directions read different squares.
          legal = 1;
          newBoard.at(column, row) = side;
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
  ownMap = MoveMap{};
  oppMap = MoveMap{};
  for (const auto& line : lines) {
    Scan(board, side, line, +1, ownMap, oppMap);
    Scan(board, side, line, -1, ownMap, oppMap);
  }
  // Counted after all scans because several lines can mark the same square; counting while
  // scanning would count it more than once.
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
  // Only Discs is written; the level fields keep whatever the caller had in them.
  features.black.Discs = black;
  features.white.Discs = white;
}

Board RandomPlayoutBoard(std::mt19937_64& rng, int plies) {
  Board board;
  board.at(4, 4) = 2;
  board.at(5, 5) = 2;
  board.at(4, 5) = 1;
  board.at(5, 4) = 1;
  Side side = 1;
  // Moves are found with the bitboard core for speed; they are played with
  // the reference, which checks them.
  for (int ply = 0; ply < plies; ++ply) {
    BitPosition p = ToBits(board, side);
    Bits moves = LegalMoves(p.own, p.opp);
    if (!moves) {
      if (!LegalMoves(p.opp, p.own)) break;  // game over
      // A pass changes the side but leaves the board alone, and the loop still uses up a ply.
      side = static_cast<Side>(3 - side);
      continue;
    }
    // Each step clears the lowest set bit, so pick = 2 drops two moves and the third lowest is
    // played.
    for (int pick = static_cast<int>(rng() % PopCount(moves)); pick > 0; --pick) moves &= moves - 1;
    int i = LowestSquare(moves);
    uint8_t legal;
    RefPlayMove(board, i / 8 + 1, i % 8 + 1, side, board, legal);
    side = static_cast<Side>(3 - side);
  }
  return board;
}

// empties must not exceed 64: cells already cleared are drawn again without being counted, so the
// loop would find nothing left to clear and never end.
Board RandomFilledBoard(std::mt19937_64& rng, int empties) {
  Board board;
  for (auto& cell : board.cells) cell = static_cast<Cell>(1 + rng() % 2);
  for (int placed = 0; placed < empties;) {
    int i = static_cast<int>(rng() % 64);
    if (board.cells[i] != 0) {
      board.cells[i] = 0;
      ++placed;
    }
  }
  return board;
}

Board RandomPinwheelBoard(std::mt19937_64& rng) {
  Board b = RandomFilledBoard(rng, static_cast<int>(rng() % 8));
  const Cell colour = static_cast<Cell>(1 + rng() % 2);
  // The range 2..6 leaves room for a gap beyond each run: r - 1 is at least 1 and r + 2 at most 8,
  // and likewise for c.
  const int c = 2 + static_cast<int>(rng() % 5), r = 2 + static_cast<int>(rng() % 5);  // 2..6
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
  // Each run supports the next square of the block. With c = 3 and r = 4, (3,4) rests on (3,5),
  // that on (4,5), that on (4,4), and that on (3,4) again.
  for (int y = r; y <= 8; ++y) b.at(c, y) = colour;          // column c from row 8 up to r
  for (int x = c; x <= 8; ++x) b.at(x, r + 1) = colour;      // row r + 1 from column H to c
  for (int y = 1; y <= r + 1; ++y) b.at(c + 1, y) = colour;  // column c + 1 from row 1 to r + 1
  for (int x = 1; x <= c + 1; ++x) b.at(x, r) = colour;      // row r from column A to c + 1
  // One gap on each of the four lines, outside its run, so none is full.
  b.at(c, pick(1, r - 1)) = 0;
  b.at(pick(1, c - 1), r + 1) = 0;
  b.at(c + 1, pick(r + 2, 8)) = 0;
  b.at(pick(c + 2, 8), r) = 0;
  const int symmetry = static_cast<int>(rng() % 8);
  Board t;
  for (int x = 1; x <= 8; ++x) {
    for (int y = 1; y <= 8; ++y) {
      // Bits 1 and 2 mirror columns and rows and bit 4 swaps the axes, giving all eight
      // symmetries. Each maps squares one to one, so every cell of t is written.
      int u = symmetry & 1 ? 9 - x : x, v = symmetry & 2 ? 9 - y : y;
      if (symmetry & 4) std::swap(u, v);
      t.at(u, v) = b.at(x, y);
    }
  }
  return t;
}

// discs must be at most 64, as the loop needs an empty cell for each one.
Board RandomOneColourBoard(std::mt19937_64& rng, Side side, int discs) {
  Board board;
  for (int placed = 0; placed < discs;) {
    int i = static_cast<int>(rng() % 64);
    if (board.cells[i] == 0) {
      board.cells[i] = side;
      ++placed;
    }
  }
  return board;
}

// Three of the nine draws are playouts; the other kinds take one each.
Board RandomTestBoard(std::mt19937_64& rng) {
  switch (rng() % 9) {
    case 0:
    case 1:
    case 2: return RandomPlayoutBoard(rng, static_cast<int>(rng() % 64));
    case 3: return RandomFilledBoard(rng, 0);
    case 4: return RandomFilledBoard(rng, 1);
    case 5: return RandomFilledBoard(rng, 2 + static_cast<int>(rng() % 12));
    case 6: return RandomFilledBoard(rng, static_cast<int>(rng() % 64));
    case 7: return RandomPinwheelBoard(rng);
    default:
      return RandomOneColourBoard(rng, static_cast<Side>(1 + rng() % 2),
                                  static_cast<int>(rng() % 65));
  }
}

}  // namespace orv::ref
