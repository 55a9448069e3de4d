#pragma once
// The book's tests share: plain forms of a book step (the reference move
// rules on byte boards) and of a lookup (a scan of the entries under the
// eight images), small random books of the positions of a few short random
// games, with random search values and leaves, and books grown by rounds of
// shallow searches over a random evaluation.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "board/bitboard.h"
#include "book/book.h"
#include "book/book_build.h"
#include "learned/random_eval.h"
#include "reference/board_reference.h"

namespace orv::test {

inline BitPosition StartBits() {
  return BitPosition{SquareBit(Offset(5, 4)) | SquareBit(Offset(4, 5)),
                     SquareBit(Offset(4, 4)) | SquareBit(Offset(5, 5))};
}

// The legal moves of `own` by the reference rules: every square tried.
inline Bits PlainMoves(Bits own, Bits opp) {
  MoveMap map;
  uint8_t count = 0;
  ref::RefGenerateMoveMap(FromColourBits(own, opp), kBlack, map, count);
  Bits moves = 0;
  for (int i = 0; i < 64; ++i)
    if (map.cells[i]) moves |= SquareBit(i);
  return moves;
}

// The book's step by the reference rules: the move played, then the
// opponent to move unless it must pass while the mover can go on.
inline book::BookStep PlainStep(Bits own, Bits opp, int square) {
  Board next;
  uint8_t legal = 0;
  ref::RefPlayMove(FromColourBits(own, opp), ColumnOf(square), RowOf(square), kBlack, next, legal);
  const BitPosition after = ToBits(next, kBlack);  // the mover's discs first
  if (!PlainMoves(after.opp, after.own) && PlainMoves(after.own, after.opp))
    return book::BookStep{after.own, after.opp, true};
  return book::BookStep{after.opp, after.own, false};
}

// The entry holding the position in one of its eight images, by a scan.
inline const BookEntry* PlainFind(const BookFile& book, Bits own, Bits opp) {
  for (const BookEntry& e : book.entries)
    for (int s = 0; s < 8; ++s)
      if (e.own == SymmetricImage(s, own) && e.opp == SymmetricImage(s, opp)) return &e;
  return nullptr;
}

inline bool SamePosition(const BitPosition& a, const BitPosition& b) {
  return a.own == b.own && a.opp == b.opp;
}

// A random pick of the set bits of `b` (not empty).
inline int RandomSquareOf(std::mt19937_64& rng, Bits b) {
  return NthSquare(b, static_cast<int>(rng() % PopCount(b)));
}

// A value in -spread..spread in steps of 32, so that ties occur.
inline int16_t RandomValue(std::mt19937_64& rng, int spread) {
  const int steps = spread / 32;
  return static_cast<int16_t>((static_cast<int>(rng() % (2 * steps + 1)) - steps) * 32);
}

// The positions of `games` random games of `plies` plies from the start
// (each position with all its children now and then, so that some positions
// have every move in the book), in canonical form; each with a random search
// value and a random legal leaf (some of them stale: their position is in
// the book). Sorted, values not yet carried back.
inline BookFile RandomBook(std::mt19937_64& rng, int games, int plies, int spread = 1024) {
  struct Less {
    bool operator()(const BitPosition& a, const BitPosition& b) const {
      return a.own != b.own ? a.own < b.own : a.opp < b.opp;
    }
  };
  std::map<BitPosition, bool, Less> positions;
  const BitPosition start = StartBits();
  positions[CanonicalPosition(start.own, start.opp)] = true;
  for (int g = 0; g < games; ++g) {
    BitPosition p = start;
    for (int ply = 0; ply < plies; ++ply) {
      const Bits legal = PlainMoves(p.own, p.opp);
      if (!legal) break;
      if (rng() % 4 == 0)
        for (Bits m = legal; m; m &= m - 1) {
          const book::BookStep s = PlainStep(p.own, p.opp, LowestSquare(m));
          positions[CanonicalPosition(s.own, s.opp)] = true;
        }
      const book::BookStep s = PlainStep(p.own, p.opp, RandomSquareOf(rng, legal));
      p = BitPosition{s.own, s.opp};
      positions[CanonicalPosition(p.own, p.opp)] = true;
    }
  }
  BookFile book;
  for (const auto& [p, unused] : positions) {
    BookEntry e;
    e.own = p.own;
    e.opp = p.opp;
    e.searchValue = RandomValue(rng, spread);
    e.depth = static_cast<uint8_t>(1 + rng() % 20);
    if (const Bits legal = PlainMoves(e.own, e.opp)) {
      e.leafMove = static_cast<uint8_t>(RandomSquareOf(rng, legal));
      e.leafValue = RandomValue(rng, spread);
      e.leafDepth = static_cast<uint8_t>(1 + rng() % 20);
    }
    e.games = static_cast<uint16_t>(rng() % 3);
    book.entries.push_back(e);
  }
  return book;
}

// The searches of the grown books: shallow, and never the exact solver.
inline book::BookSearch SmallSearch() { return book::BookSearch{3, 4}; }

// The start, then `rounds` rounds of at most `positions` new positions each,
// searched on one thread and merged.
inline BookFile GrownBook(int rounds, size_t positions) {
  const book::BookSearch search = SmallSearch();
  BookFile book = book::NewBook(RandomEval(), search, "random 17");
  const book::ExpandLimits limits{16 * 128, 32 * 128, 60, positions};
  for (int r = 0; r < rounds; ++r) {
    const std::vector<book::BookResult> results = book::RunBookJobs(
        RandomEval(), book::PlanBookRound(book, limits), search, 1, size_t{1} << 20, false);
    std::string error;
    EXPECT_TRUE(book::MergeBookResults(book, results, error)) << error;
  }
  return book;
}

}  // namespace orv::test
