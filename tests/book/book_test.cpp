// The book over its positions: the step after a move (with passes) against
// the reference rules, lookup and choices in every image of a position, the
// line and the pick, and the negamax against a plain recursive one, all over
// small random books.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "book/book.h"
#include "book/book_fixtures.h"
#include "reference/board_reference.h"

namespace orv {
namespace {

using book::BookChoice;
using book::BookStep;
using test::PlainFind;
using test::PlainMoves;
using test::PlainStep;

bool SameUpToSymmetry(Bits aOwn, Bits aOpp, Bits bOwn, Bits bOpp) {
  for (int s = 0; s < 8; ++s)
    if (SymmetricImage(s, aOwn) == bOwn && SymmetricImage(s, aOpp) == bOpp) return true;
  return false;
}

// The choices of a position, literally: each legal move in square order
// whose position the book holds, with that position's value for the mover;
// the entry's leaf at every square leading to an image of the leaf's
// position, when the book lacks that position; best first, equal values in
// square order.
std::vector<BookChoice> PlainChoices(const BookFile& book, Bits own, Bits opp) {
  std::vector<BookChoice> choices;
  const BookEntry* e = PlainFind(book, own, opp);
  if (!e) return choices;
  BookStep leaf{};
  bool leafOpen = false;
  if (e->leafMove != kNoLeaf) {
    leaf = PlainStep(e->own, e->opp, e->leafMove);
    leafOpen = !PlainFind(book, leaf.own, leaf.opp);
  }
  const Bits legal = PlainMoves(own, opp);
  for (int square = 0; square < 64; ++square) {
    if (!(legal >> square & 1)) continue;
    const BookStep step = PlainStep(own, opp, square);
    if (const BookEntry* child = PlainFind(book, step.own, step.opp)) {
      choices.push_back(BookChoice{square, step.sameSide ? child->value : -child->value,
                                   child->depth, true, child->games});
    } else if (leafOpen && SameUpToSymmetry(step.own, step.opp, leaf.own, leaf.opp)) {
      choices.push_back(BookChoice{square, e->leafValue, e->leafDepth, false, 0});
    }
  }
  std::stable_sort(choices.begin(), choices.end(),
                   [](const BookChoice& a, const BookChoice& b) { return a.value > b.value; });
  return choices;
}

void ExpectSameChoices(const std::vector<BookChoice>& got, const std::vector<BookChoice>& want,
                       const std::string& where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].square, want[i].square) << where << " choice " << i;
    EXPECT_EQ(got[i].value, want[i].value) << where << " choice " << i;
    EXPECT_EQ(got[i].depth, want[i].depth) << where << " choice " << i;
    EXPECT_EQ(got[i].inBook, want[i].inBook) << where << " choice " << i;
    EXPECT_EQ(got[i].games, want[i].games) << where << " choice " << i;
  }
}

// The negamax of a random book, so that the values are the book's own.
BookFile NegamaxedBook(std::mt19937_64& rng, int games, int plies) {
  BookFile book = test::RandomBook(rng, games, plies);
  std::string error;
  EXPECT_TRUE(book::NegamaxBook(book, error)) << error;
  return book;
}

// After each legal move of random positions (openings, midgames, dense
// boards full of passes and ends): the position the reference rules give,
// the mover again when the opponent must pass and the mover can go on, the
// opponent to move when the game is over.
TEST(BookStep, IsTheRulesWithPassesAndEnds) {
  std::mt19937_64 rng(11);
  int passes = 0, ends = 0, plain = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const Board board = trial % 2 ? ref::RandomFilledBoard(rng, 1 + static_cast<int>(rng() % 8))
                                  : ref::RandomPlayoutBoard(rng, static_cast<int>(rng() % 60));
    const BitPosition p = ToBits(board, rng() % 2 ? kBlack : kWhite);
    for (Bits m = PlainMoves(p.own, p.opp); m; m &= m - 1) {
      const int square = LowestSquare(m);
      const BookStep got = book::PlayBookStep(p.own, p.opp, square);
      const BookStep want = PlainStep(p.own, p.opp, square);
      ASSERT_EQ(got.own, want.own) << "trial " << trial << " square " << square;
      ASSERT_EQ(got.opp, want.opp) << "trial " << trial << " square " << square;
      ASSERT_EQ(got.sameSide, want.sameSide) << "trial " << trial << " square " << square;
      const Bits mover = want.sameSide ? want.own : want.opp;
      EXPECT_TRUE(mover >> square & 1);
      if (want.sameSide)
        ++passes;
      else if (!PlainMoves(want.own, want.opp))
        ++ends;
      else
        ++plain;
    }
  }
  EXPECT_GT(passes, 20);
  EXPECT_GT(ends, 100);
  EXPECT_GT(plain, 1000);
}

// Every image of every position of random books finds the position's one
// entry, and its choices are the image's own moves with the values, depths
// and games of the plain form; the leaf, where its position is not in the
// book, at each square whose position is an image of the leaf's. A
// position outside the book has no entry and no choices.
TEST(BookLookup, EveryImageFindsTheEntryAndItsOwnChoices) {
  std::mt19937_64 rng(5);
  int leaves = 0, staleOrNone = 0, outside = 0, symmetricLeaves = 0;
  for (int trial = 0; trial < 12; ++trial) {
    const BookFile book = NegamaxedBook(rng, 5, 9);
    for (const BookEntry& e : book.entries) {
      for (int s = 0; s < 8; ++s) {
        const Bits own = SymmetricImage(s, e.own), opp = SymmetricImage(s, e.opp);
        const std::string where = "trial " + std::to_string(trial) + " image " + std::to_string(s);
        ASSERT_EQ(book::FindBookEntry(book, own, opp), &e) << where;
        ASSERT_EQ(PlainFind(book, own, opp), &e) << where;
        const std::vector<BookChoice> choices = book::BookChoices(book, own, opp);
        ExpectSameChoices(choices, PlainChoices(book, own, opp), where);
        const auto leaf = std::find_if(choices.begin(), choices.end(),
                                       [](const BookChoice& c) { return !c.inBook; });
        const bool open = e.leafMove != kNoLeaf && !book::LeafIsStale(book, e);
        ASSERT_EQ(leaf != choices.end(), open) << where;
        if (!open) {
          ++staleOrNone;
          continue;
        }
        ++leaves;
        if (std::count_if(choices.begin(), choices.end(),
                          [](const BookChoice& c) { return !c.inBook; }) > 1)
          ++symmetricLeaves;
        // The image of the leaf's square leads to the image of its position.
        const int mapped = LowestSquare(SymmetricImage(s, SquareBit(e.leafMove)));
        const BookStep a = PlainStep(own, opp, mapped), b = PlainStep(own, opp, leaf->square);
        EXPECT_TRUE(SameUpToSymmetry(a.own, a.opp, b.own, b.opp)) << where;
        EXPECT_EQ(leaf->value, e.leafValue);
        const BookStep out = PlainStep(e.own, e.opp, e.leafMove);
        EXPECT_EQ(book::FindBookEntry(book, out.own, out.opp), nullptr);
        EXPECT_TRUE(book::BookChoices(book, out.own, out.opp).empty());
        ++outside;
      }
    }
  }
  EXPECT_GT(leaves, 200);
  EXPECT_GT(staleOrNone, 50);
  EXPECT_GT(outside, 200);
  EXPECT_GT(symmetricLeaves, 0);
}

// The line: at each step the best of the plain choices, a pass after a step
// that gives the mover the turn again, ending with the leaf; the pick: the
// best without randomness, else one within it of the best, the same for the
// same seed, and over many seeds each of those.
TEST(BookLookup, LineAndPickFollowTheChoices) {
  std::mt19937_64 rng(9);
  const BitPosition start = test::StartBits();
  int spread = 0;
  for (int trial = 0; trial < 10; ++trial) {
    const BookFile book = NegamaxedBook(rng, 6, 10);
    std::vector<int> want;
    for (BitPosition p = start;;) {
      const std::vector<BookChoice> choices = PlainChoices(book, p.own, p.opp);
      if (choices.empty()) break;
      want.push_back(choices[0].square);
      if (!choices[0].inBook) break;
      const BookStep step = PlainStep(p.own, p.opp, choices[0].square);
      if (step.sameSide) want.push_back(kNoSquare);
      p = BitPosition{step.own, step.opp};
    }
    EXPECT_EQ(book::BookLine(book, start.own, start.opp), want) << "trial " << trial;

    for (const BookEntry& e : book.entries) {
      const int s = static_cast<int>(rng() % 8);
      const Bits own = SymmetricImage(s, e.own), opp = SymmetricImage(s, e.opp);
      const std::vector<BookChoice> choices = PlainChoices(book, own, opp);
      if (choices.empty()) continue;
      EXPECT_EQ(book::PickBookMove(book, own, opp, 0, 99), choices[0].square);
      const int randomness = 32 * static_cast<int>(rng() % 20);
      std::set<int> within, picked;
      for (const BookChoice& c : choices)
        if (c.value >= choices[0].value - randomness) within.insert(c.square);
      for (uint64_t seed = 0; seed < 256; ++seed) {
        const int pick = book::PickBookMove(book, own, opp, randomness, seed);
        ASSERT_TRUE(within.count(pick)) << "trial " << trial;
        ASSERT_EQ(book::PickBookMove(book, own, opp, randomness, seed), pick);
        picked.insert(pick);
      }
      EXPECT_EQ(picked, within) << "trial " << trial;
      spread += within.size() > 1;
    }
  }
  EXPECT_GT(spread, 20);
  BookFile none;
  EXPECT_EQ(book::PickBookMove(none, start.own, start.opp, 100, 1), kNoSquare);
  EXPECT_TRUE(book::BookLine(none, start.own, start.opp).empty());
}

// The negamax's value of an entry, literally: the best over the legal moves
// whose positions the book holds (each of those valued so first) and the
// leaf while its position is not in the book; the search's value when
// there is neither. `known` keeps the values found, for the transpositions.
int PlainNegamax(const BookFile& book, const BookEntry& e, std::map<const BookEntry*, int>& known) {
  if (const auto it = known.find(&e); it != known.end()) return it->second;
  int best = -kBookValueLimit - 1;
  bool leafCounts = e.leafMove != kNoLeaf;
  const Bits legal = PlainMoves(e.own, e.opp);
  for (int square = 0; square < 64; ++square) {
    if (!(legal >> square & 1)) continue;
    const BookStep step = PlainStep(e.own, e.opp, square);
    const BookEntry* child = PlainFind(book, step.own, step.opp);
    if (!child) continue;
    const int v = PlainNegamax(book, *child, known);
    best = std::max(best, step.sameSide ? v : -v);
    if (square == e.leafMove) leafCounts = false;
  }
  if (leafCounts) best = std::max(best, static_cast<int>(e.leafValue));
  return known[&e] = best < -kBookValueLimit ? e.searchValue : best;
}

bool EveryMoveInBook(const BookFile& book, const BookEntry& e) {
  const Bits legal = PlainMoves(e.own, e.opp);
  for (Bits m = legal; m; m &= m - 1) {
    const BookStep step = PlainStep(e.own, e.opp, LowestSquare(m));
    if (!PlainFind(book, step.own, step.opp)) return false;
  }
  return legal != 0;
}

// Over random books, short (openings, transpositions) and through whole
// games (passes, ends), given in any order: the values are the plain
// negamax's; a position with every move in the book loses its leaf; a
// stale leaf counts as its position; nothing else changes.
TEST(BookNegamax, IsThePlainRecursiveNegamax) {
  std::mt19937_64 rng(21);
  int everyMove = 0, stale = 0, sameSide = 0;
  for (int trial = 0; trial < 16; ++trial) {
    const bool whole = trial % 4 == 3;
    const BookFile given = whole ? test::RandomBook(rng, 2, 64) : test::RandomBook(rng, 6, 9);
    BookFile book = given;
    std::shuffle(book.entries.begin(), book.entries.end(), rng);
    std::string error;
    ASSERT_TRUE(book::NegamaxBook(book, error)) << error;
    ASSERT_EQ(book.entries.size(), given.entries.size());
    std::map<const BookEntry*, int> known;  // the values found so far
    for (size_t i = 0; i < given.entries.size(); ++i) {
      const BookEntry& was = given.entries[i];
      const BookEntry& e = book.entries[i];
      ASSERT_EQ(e.own, was.own) << "trial " << trial << " entry " << i;
      ASSERT_EQ(e.opp, was.opp);
      EXPECT_EQ(e.value, PlainNegamax(given, was, known)) << "trial " << trial << " entry " << i;
      const bool all = EveryMoveInBook(given, was);
      EXPECT_EQ(e.leafMove, all ? kNoLeaf : was.leafMove) << "trial " << trial << " entry " << i;
      EXPECT_EQ(e.searchValue, was.searchValue);
      EXPECT_EQ(e.leafValue, was.leafValue);
      EXPECT_EQ(e.depth, was.depth);
      EXPECT_EQ(e.leafDepth, was.leafDepth);
      EXPECT_EQ(e.games, was.games);
      everyMove += all;
      stale += !all && book::LeafIsStale(given, was);
      for (Bits m = PlainMoves(was.own, was.opp); m; m &= m - 1) {
        const BookStep step = PlainStep(was.own, was.opp, LowestSquare(m));
        sameSide += step.sameSide && PlainFind(given, step.own, step.opp);
      }
    }
  }
  EXPECT_GT(everyMove, 20);
  EXPECT_GT(stale, 20);
  EXPECT_GT(sameSide, 0);
}

TEST(BookNegamax, RefusesAPositionTwice) {
  std::mt19937_64 rng(2);
  BookFile book = test::RandomBook(rng, 2, 5);
  book.entries.push_back(book.entries[1]);
  book.entries.back().searchValue = 5;
  std::string error;
  EXPECT_FALSE(book::NegamaxBook(book, error));
  EXPECT_EQ(error, "the book holds a position twice");
}

// The counts of a small book by ply, by depth (an exact value apart), with
// a leaf and reached by games.
TEST(BookStats, CountsByPlyAndDepth) {
  BookFile book;
  book.weights = "w fnv1a 00";
  const BitPosition start = test::StartBits();
  const BitPosition s = CanonicalPosition(start.own, start.opp);
  auto add = [&](Bits own, Bits opp, int depth, uint8_t leaf, int games) {
    BookEntry e;
    const BitPosition c = CanonicalPosition(own, opp);
    e.own = c.own;
    e.opp = c.opp;
    e.depth = static_cast<uint8_t>(depth);
    e.leafMove = leaf;
    e.games = static_cast<uint16_t>(games);
    book.entries.push_back(e);
  };
  add(s.own, s.opp, 18, static_cast<uint8_t>(LowestSquare(LegalMoves(s.own, s.opp))), 3);
  const BookStep one = PlainStep(s.own, s.opp, LowestSquare(LegalMoves(s.own, s.opp)));
  add(one.own, one.opp, 18, kNoLeaf, 0);
  // The replies to the first move: three positions, the first of them exact
  // (58 empty squares), the others to depth 12.
  std::set<std::pair<Bits, Bits>> replies;
  for (Bits m = LegalMoves(one.own, one.opp); m; m &= m - 1) {
    const BookStep two = PlainStep(one.own, one.opp, LowestSquare(m));
    const BitPosition c = CanonicalPosition(two.own, two.opp);
    replies.insert({c.own, c.opp});
  }
  ASSERT_EQ(replies.size(), 3u);
  for (const auto& [own, opp] : replies)
    add(own, opp, own == replies.begin()->first ? 58 : 12, kNoLeaf, own == replies.begin()->first);
  std::sort(book.entries.begin(), book.entries.end(), EntryBefore);
  EXPECT_EQ(book::BookStats(book),
            "positions 5\nvalued with w fnv1a 00\nwith a leaf 1, reached by learned games 2\n"
            "ply 0 1\nply 1 1\nply 2 3\ndepth 12 2\ndepth 18 2\nexact 1\n");
  book.weights.clear();
  EXPECT_NE(book::BookStats(book).find("\nvalued with (not recorded)\n"), std::string::npos);
}

}  // namespace
}  // namespace orv
