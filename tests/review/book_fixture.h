#pragma once
// A small opening book made by hand for the review's tests, along the game
// of known_game.txt (c4 c3 e6 c5 d3 f5 g4 e2 d6 c7 ...):
//   start, after c4, after c4 c3: the first two plies are book moves;
//   after c4 c3 the book has its leaf e6 (-2 discs for black, depth 18) and
//   one other move (`other`, +1 disc for black, depth 16): black leaves the
//   book at ply 3 with its leaf;
//   the position before ply 10 (white to move) with its leaf `leaf10`
//   (+300/128 discs for white, depth 18), not the c7 played: white leaves
//   the book at ply 10 with a move the book lacks.

#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/board.h"
#include "book/book.h"

namespace orv::test {

// The moves of known_game.txt's first ten plies.
inline std::vector<Square> KnownGameOpening() {
  std::vector<Square> moves;
  const std::string t = "c4c3e6c5d3f5g4e2d6c7";
  for (size_t i = 0; i < t.size(); i += 2)
    moves.push_back(
        Square{static_cast<uint8_t>(t[i] - 'a' + 1), static_cast<uint8_t>(t[i + 1] - '0')});
  return moves;
}

// The position before ply `ply` (1, 2, ...) of the opening, its mover first.
inline BitPosition KnownGameBefore(int ply) {
  Board board;
  Side side;
  StandardPosition(board, side);
  const std::vector<Square> moves = KnownGameOpening();
  for (int i = 0; i + 1 < ply; ++i) {
    uint8_t ok = 0;
    PlayMove(board, moves[i].column, moves[i].row, side, board, ok);
    side = Opponent(side);
  }
  return ToBits(board, side);
}

// Adds the position (own to move) in canonical form, searched to `depth`
// for `value`; `leaf` (a move of the position as given, or kNoSquare) is
// its leaf, with its value and depth.
inline void AddBookEntry(book::Book& b, const BitPosition& p, int value, int depth,
                         int leaf = kNoSquare, int leafValue = 0, int leafDepth = 0) {
  const BitPosition c = CanonicalPosition(p.own, p.opp);
  BookEntry e;
  e.own = c.own;
  e.opp = c.opp;
  e.value = e.searchValue = static_cast<int16_t>(value);
  e.depth = static_cast<uint8_t>(depth);
  if (leaf != kNoSquare) {
    const book::BookStep s = book::PlayBookStep(p.own, p.opp, leaf);
    const BitPosition child = CanonicalPosition(s.own, s.opp);
    for (Bits m = LegalMoves(c.own, c.opp); m; m &= m - 1) {
      const book::BookStep t = book::PlayBookStep(c.own, c.opp, LowestSquare(m));
      const BitPosition image = CanonicalPosition(t.own, t.opp);
      if (image.own == child.own && image.opp == child.opp)
        e.leafMove = static_cast<uint8_t>(LowestSquare(m));
    }
    e.leafValue = static_cast<int16_t>(leafValue);
    e.leafDepth = static_cast<uint8_t>(leafDepth);
  }
  b.entries.push_back(e);
}

struct KnownGameBook {
  book::Book book;
  int other = kNoSquare;   // black's book move after c4 c3
  int leaf10 = kNoSquare;  // the leaf before ply 10
};

inline int SquareOffset(Square s) { return Offset(s.column, s.row); }

// The first legal move of the position that is not `not`.
inline int OtherMove(const BitPosition& p, int notThis) {
  for (Bits m = LegalMoves(p.own, p.opp); m; m &= m - 1)
    if (LowestSquare(m) != notThis) return LowestSquare(m);
  return kNoSquare;
}

inline KnownGameBook MakeKnownGameBook() {
  KnownGameBook k;
  const std::vector<Square> moves = KnownGameOpening();
  AddBookEntry(k.book, KnownGameBefore(1), 0, 18);
  AddBookEntry(k.book, KnownGameBefore(2), 0, 18);
  const BitPosition p3 = KnownGameBefore(3);
  const int e6 = SquareOffset(moves[2]);
  AddBookEntry(k.book, p3, 0, 18, e6, -256, 18);
  k.other = OtherMove(p3, e6);
  const book::BookStep q = book::PlayBookStep(p3.own, p3.opp, k.other);
  AddBookEntry(k.book, BitPosition{q.own, q.opp}, -128, 16);
  const BitPosition p10 = KnownGameBefore(10);
  k.leaf10 = OtherMove(p10, SquareOffset(moves[9]));
  AddBookEntry(k.book, p10, 0, 18, k.leaf10, 300, 18);
  std::string error;
  book::NegamaxBook(k.book, error);
  return k;
}

}  // namespace orv::test
