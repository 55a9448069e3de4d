// Making the book: a round's plan against a plain walk of every line, the
// learning from games, the new book, merges of a round's results in chunks
// and in any order, the text lines of jobs and results, and the merge's
// refusals. The searches are shallow, over a random evaluation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "book/book.h"
#include "book/book_build.h"
#include "book/book_fixtures.h"
#include "learned/random_eval.h"

namespace orv {
namespace {

using book::BookJob;
using book::BookResult;
using book::BookStep;
using book::ExpandLimits;
using test::PlainFind;
using test::PlainMoves;
using test::PlainStep;

struct PositionLess {
  bool operator()(const BitPosition& a, const BitPosition& b) const {
    return a.own != b.own ? a.own < b.own : a.opp < b.opp;
  }
};

BitPosition Canonical(Bits own, Bits opp) { return CanonicalPosition(own, opp); }

bool SameJob(const BookJob& a, const BookJob& b) {
  return a.own == b.own && a.opp == b.opp && a.fresh == b.fresh && a.excluded == b.excluded;
}

bool SameResult(const BookResult& a, const BookResult& b) {
  return SameJob(a.job, b.job) && a.move == b.move && a.value == b.value && a.depth == b.depth &&
         a.nodes == b.nodes;
}

// Every line from `e` through the book within the limits, path by path:
// each leaf reached (its position not in the book) with the least loss of
// the lines to it.
void PlainWalk(const BookFile& book, const BookEntry& e, int loss, const ExpandLimits& limits,
               std::map<BitPosition, int, PositionLess>& leaves) {
  const Bits legal = PlainMoves(e.own, e.opp);
  for (int square = 0; square < 64; ++square) {
    if (!(legal >> square & 1)) continue;
    const BookStep step = PlainStep(e.own, e.opp, square);
    const int ply = PopCount(step.own | step.opp) - 4;
    if (const BookEntry* child = PlainFind(book, step.own, step.opp)) {
      const int moveLoss = e.value - (step.sameSide ? child->value : -child->value);
      // A position at the last ply has its leaves beyond it.
      if (ply < limits.maxPly && moveLoss <= limits.width && loss + moveLoss <= limits.budget)
        PlainWalk(book, *child, loss + moveLoss, limits, leaves);
    } else if (square == e.leafMove) {
      const int leafLoss = e.value - e.leafValue;
      if (ply <= limits.maxPly && leafLoss <= limits.width && loss + leafLoss <= limits.budget) {
        const BitPosition c = Canonical(step.own, step.opp);
        const auto it = leaves.find(c);
        if (it == leaves.end() || it->second > loss + leafLoss) leaves[c] = loss + leafLoss;
      }
    }
  }
}

// The plan, plainly: the stale leaves in the book's order, each leaving out
// the moves whose positions the book holds; then the leaves of the walk,
// the least loss first (then ply, then position), at most the limit of them.
std::vector<BookJob> PlainPlan(const BookFile& book, const ExpandLimits& limits) {
  std::vector<BookJob> jobs;
  for (const BookEntry& e : book.entries) {
    if (e.leafMove == kNoLeaf) continue;
    const BookStep leaf = PlainStep(e.own, e.opp, e.leafMove);
    if (!PlainFind(book, leaf.own, leaf.opp)) continue;
    Bits inBook = 0;
    const Bits legal = PlainMoves(e.own, e.opp);
    for (Bits m = legal; m; m &= m - 1) {
      const BookStep step = PlainStep(e.own, e.opp, LowestSquare(m));
      if (PlainFind(book, step.own, step.opp)) inBook |= m & (0 - m);
    }
    if (legal & ~inBook) jobs.push_back(BookJob{e.own, e.opp, false, inBook});
  }
  const BitPosition start = test::StartBits();
  const BookEntry* root = PlainFind(book, start.own, start.opp);
  if (!root || limits.maxPositions == 0) return jobs;
  std::map<BitPosition, int, PositionLess> leaves;
  PlainWalk(book, *root, 0, limits, leaves);
  std::vector<std::tuple<int, int, Bits, Bits>> order;
  for (const auto& [p, loss] : leaves)
    order.emplace_back(loss, PopCount(p.own | p.opp) - 4, p.own, p.opp);
  std::sort(order.begin(), order.end());
  for (size_t i = 0; i < order.size() && i < limits.maxPositions; ++i)
    jobs.push_back(BookJob{std::get<2>(order[i]), std::get<3>(order[i]), true, 0});
  return jobs;
}

// Over random books and a table of limits (none, only the best lines, a
// narrow width, a small budget, few plies, few positions, none at all), the
// plan is the plain one.
TEST(BookPlan, IsThePlainWalkOfEveryLine) {
  const std::vector<ExpandLimits> table = {
      {2 * kBookValueLimit, 100 * kBookValueLimit, 60, 100000},
      {0, 0, 60, 1000},
      {128, 100 * kBookValueLimit, 60, 1000},
      {2 * kBookValueLimit, 256, 60, 1000},
      {512, 1024, 60, 1000},
      {2 * kBookValueLimit, 100 * kBookValueLimit, 1, 1000},
      {2 * kBookValueLimit, 100 * kBookValueLimit, 3, 1000},
      {512, 2048, 5, 4},
      {2 * kBookValueLimit, 100 * kBookValueLimit, 60, 1},
      {2 * kBookValueLimit, 100 * kBookValueLimit, 60, 0},
  };
  std::mt19937_64 rng(13);
  size_t stale = 0, fresh = 0, cut = 0;
  for (int trial = 0; trial < 8; ++trial) {
    BookFile book = test::RandomBook(rng, 6, 8);
    std::string error;
    ASSERT_TRUE(book::NegamaxBook(book, error));
    for (size_t l = 0; l < table.size(); ++l) {
      const std::vector<BookJob> got = book::PlanBookRound(book, table[l]);
      const std::vector<BookJob> want = PlainPlan(book, table[l]);
      ASSERT_EQ(got.size(), want.size()) << "trial " << trial << " limits " << l;
      for (size_t i = 0; i < got.size(); ++i)
        ASSERT_TRUE(SameJob(got[i], want[i]))
            << "trial " << trial << " limits " << l << " job " << i;
      for (const BookJob& j : got) {
        stale += !j.fresh;
        fresh += j.fresh;
      }
      cut += table[l].maxPositions == 4 &&
             std::count_if(got.begin(), got.end(), [](const BookJob& j) { return j.fresh; }) == 4;
    }
    // A book without the start adds nothing, its stale leaves apart.
    const BitPosition start = test::StartBits();
    const BitPosition c = Canonical(start.own, start.opp);
    book.entries.erase(
        std::find_if(book.entries.begin(), book.entries.end(),
                     [&](const BookEntry& e) { return e.own == c.own && e.opp == c.opp; }));
    for (const BookJob& j : book::PlanBookRound(book, table[0])) EXPECT_FALSE(j.fresh);
  }
  EXPECT_GT(stale, 100u);
  EXPECT_GT(fresh, 300u);
  EXPECT_GT(cut, 2u);
}

// A random game to its end by the reference rules, passes as kNoSquare.
std::vector<int> RandomRecord(std::mt19937_64& rng) {
  std::vector<int> game;
  BitPosition p = test::StartBits();
  for (;;) {
    Bits legal = PlainMoves(p.own, p.opp);
    if (!legal) {
      if (!PlainMoves(p.opp, p.own)) return game;
      game.push_back(kNoSquare);
      p = BitPosition{p.opp, p.own};
      continue;
    }
    const int square = test::RandomSquareOf(rng, legal);
    game.push_back(square);
    Board next;
    uint8_t ok = 0;
    ref::RefPlayMove(FromColourBits(p.own, p.opp), ColumnOf(square), RowOf(square), kBlack, next,
                     ok);
    const BitPosition after = ToBits(next, kBlack);
    p = BitPosition{after.opp, after.own};
  }
}

// The positions of a game as the book keeps them: the start, then after each move.
std::vector<BitPosition> RecordPositions(const std::vector<int>& game) {
  std::vector<BitPosition> positions{test::StartBits()};
  for (int square : game) {
    if (square == kNoSquare) continue;
    const BitPosition& p = positions.back();
    const BookStep step = PlainStep(p.own, p.opp, square);
    positions.push_back(BitPosition{step.own, step.opp});
  }
  return positions;
}

BookFile BookOf(const std::vector<BitPosition>& positions, size_t count) {
  BookFile book;
  for (size_t i = 0; i < count; ++i) {
    BookEntry e;
    const BitPosition c = Canonical(positions[i].own, positions[i].opp);
    e.own = c.own;
    e.opp = c.opp;
    book.entries.push_back(e);
  }
  std::sort(book.entries.begin(), book.entries.end(), EntryBefore);
  return book;
}

std::vector<BitPosition> CanonicalPrefix(const std::vector<BitPosition>& positions, size_t count) {
  std::vector<BitPosition> out;
  for (size_t i = 0; i < count; ++i) out.push_back(Canonical(positions[i].own, positions[i].opp));
  return out;
}

void ExpectPositions(const std::vector<BitPosition>& got, const std::vector<BitPosition>& want,
                     const std::string& where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(test::SamePosition(got[i], want[i])) << where << " position " << i;
}

// A game through the book (past a pass) that leaves it: the position it
// comes to, once for the same game twice, and the book's positions it
// passed, for each game; a game that stays in the book adds nothing; an
// illegal move, or a pass with a move at hand, ends the game there; a book
// without the start learns nothing.
TEST(BookLearning, WhereEachGameLeavesTheBook) {
  std::mt19937_64 rng(4);
  std::vector<int> game;
  size_t pass = 0;  // the index of the game's first pass
  while (game.empty()) {
    game = RandomRecord(rng);
    pass = std::find(game.begin(), game.end(), kNoSquare) - game.begin();
    // One pass, well after the start, with moves after it.
    if (pass < 10 || pass + 5 >= game.size() ||
        std::count(game.begin() + pass + 1, game.begin() + pass + 5, kNoSquare))
      game.clear();
  }
  const std::vector<BitPosition> positions = RecordPositions(game);
  // The book: the positions up to two moves past the pass.
  const size_t inBook = pass + 3;  // the start and the moves before the pass, then two
  const BookFile book = BookOf(positions, inBook);
  const BitPosition out = Canonical(positions[inBook].own, positions[inBook].opp);

  std::vector<BitPosition> reached;
  std::vector<BookJob> jobs = book::PlanLearning(book, {game, game}, reached);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(SameJob(jobs[0], BookJob{out.own, out.opp, true, 0}));
  std::vector<BitPosition> twice = CanonicalPrefix(positions, inBook);
  const std::vector<BitPosition> once = twice;
  twice.insert(twice.end(), once.begin(), once.end());
  ExpectPositions(reached, twice, "the game twice");

  // The game cut where it still is in the book.
  reached.clear();
  const std::vector<int> shortGame(game.begin(), game.begin() + inBook);  // one pass among them
  EXPECT_TRUE(book::PlanLearning(book, {shortGame}, reached).empty());
  ExpectPositions(reached, once, "a game in the book");

  // Ends of the game at move `at` (an index of the game, never the pass):
  // the positions before it are reached, nothing is new.
  struct Stop {
    const char* name;
    size_t at;
    int what;  // the move put there, or kNoSquare put before the move there
  };
  const std::vector<Stop> stops = {
      {"a move on a disc", 4, LowestSquare(positions[4].own | positions[4].opp)},
      {"a square off the board", 6, 64},
      {"a move below the board", 2, -2},
      {"a pass with a move at hand", 7, kNoSquare},
      {"a pass at the start", 0, kNoSquare},
      {"a second pass", pass + 1, kNoSquare},
  };
  for (const Stop& s : stops) {
    std::vector<int> broken = game;
    if (s.what == kNoSquare)
      broken.insert(broken.begin() + s.at, kNoSquare);
    else
      broken[s.at] = s.what;
    reached.clear();
    EXPECT_TRUE(book::PlanLearning(book, {broken}, reached).empty()) << s.name;
    // The moves before `at`: passes are no positions of their own.
    const size_t moves = s.at - (s.at > pass);
    ExpectPositions(reached, CanonicalPrefix(positions, moves + 1), s.name);
  }

  BookFile noStart = book;
  const BitPosition start = Canonical(positions[0].own, positions[0].opp);
  noStart.entries.erase(std::find_if(noStart.entries.begin(), noStart.entries.end(),
                                     [&](const BookEntry& e) { return e.own == start.own; }));
  reached.clear();
  EXPECT_TRUE(book::PlanLearning(noStart, {game}, reached).empty());
  EXPECT_TRUE(reached.empty());
}

// The new book: the start searched, its best move the leaf.
TEST(BookBuild, NewBookIsTheStartSearched) {
  const BookFile book = book::NewBook(test::RandomEval(), test::SmallSearch(), "random 17");
  EXPECT_EQ(book.weights, "random 17");
  ASSERT_EQ(book.entries.size(), 1u);
  const BookEntry& e = book.entries[0];
  const BitPosition start = test::StartBits();
  const BitPosition c = Canonical(start.own, start.opp);
  EXPECT_EQ(e.own, c.own);
  EXPECT_EQ(e.opp, c.opp);
  EXPECT_EQ(e.depth, 3);
  EXPECT_EQ(e.leafDepth, 3);
  EXPECT_TRUE(LegalMoves(e.own, e.opp) >> e.leafMove & 1);
  EXPECT_EQ(e.value, e.searchValue);
  EXPECT_EQ(e.leafValue, e.searchValue);
}

// A round cut into three chunks by index, merged chunk by chunk in each of
// the six orders, is the book of the whole round merged at once, byte for
// byte, as are the results shuffled and the results through their text lines.
TEST(BookBuild, ChunksMergedInAnyOrderGiveTheSameBook) {
  const BookFile book = test::GrownBook(8, 8);
  const ExpandLimits limits{16 * 128, 32 * 128, 60, 7};
  const std::vector<BookJob> jobs = book::PlanBookRound(book, limits);
  ASSERT_GE(jobs.size(), 6u);
  ASSERT_TRUE(std::any_of(jobs.begin(), jobs.end(), [](const BookJob& j) { return !j.fresh; }));
  const std::vector<BookResult> results =
      book::RunBookJobs(test::RandomEval(), jobs, test::SmallSearch(), 1, size_t{1} << 20, false);
  std::string error;
  BookFile whole = book;
  ASSERT_TRUE(book::MergeBookResults(whole, results, error)) << error;
  const std::string bytes = BookFileBytes(whole);
  EXPECT_GT(whole.entries.size(), book.entries.size());

  std::vector<std::vector<BookResult>> chunks(3);
  for (size_t i = 0; i < results.size(); ++i) chunks[i % 3].push_back(results[i]);
  std::vector<int> order = {0, 1, 2};
  do {
    BookFile b = book;
    for (int c : order) ASSERT_TRUE(book::MergeBookResults(b, chunks[c], error)) << error;
    EXPECT_EQ(BookFileBytes(b), bytes) << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));

  std::mt19937_64 rng(8);
  std::vector<BookResult> shuffled = results;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  BookFile b = book;
  ASSERT_TRUE(book::MergeBookResults(b, shuffled, error)) << error;
  EXPECT_EQ(BookFileBytes(b), bytes);

  std::vector<BookResult> read;
  for (const BookResult& r : results) {
    BookResult back;
    ASSERT_TRUE(book::ParseResultLine(book::ResultLine(r), back)) << book::ResultLine(r);
    read.push_back(back);
  }
  b = book;
  ASSERT_TRUE(book::MergeBookResults(b, read, error)) << error;
  EXPECT_EQ(BookFileBytes(b), bytes);
}

std::string Hex(Bits b) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(b));
  return text;
}

// The text lines: every job and result of a round read back as it was (a
// result's line leaves out the moves a leaf's search left out), and a table
// of malformed lines refused.
TEST(BookBuild, TextLinesRoundTripAndRefuseMalformedLines) {
  const BookFile book = test::GrownBook(2, 4);
  const std::vector<BookJob> jobs =
      book::PlanBookRound(book, ExpandLimits{16 * 128, 32 * 128, 60, 6});
  ASSERT_TRUE(std::any_of(jobs.begin(), jobs.end(), [](const BookJob& j) { return !j.fresh; }));
  for (const BookJob& j : jobs) {
    BookJob back;
    ASSERT_TRUE(book::ParseJobLine(book::JobLine(j), back)) << book::JobLine(j);
    EXPECT_TRUE(SameJob(back, j)) << book::JobLine(j);
  }
  std::vector<BookResult> results =
      book::RunBookJobs(test::RandomEval(), jobs, test::SmallSearch(), 1, size_t{1} << 20, false);
  results.push_back(BookResult{jobs[0], 63, -kBookValueLimit, 64, UINT64_C(1) << 62});
  results.push_back(BookResult{jobs[0], kNoSquare, kBookValueLimit, 0, 0});
  for (const BookResult& r : results) {
    BookResult back;
    ASSERT_TRUE(book::ParseResultLine(book::ResultLine(r), back)) << book::ResultLine(r);
    BookResult want = r;
    want.job.excluded = 0;
    EXPECT_TRUE(SameResult(back, want)) << book::ResultLine(r);
  }

  const BitPosition start = test::StartBits();
  const BitPosition c = Canonical(start.own, start.opp);
  int image = 1;
  while (SymmetricImage(image, c.own) == c.own && SymmetricImage(image, c.opp) == c.opp) ++image;
  const std::string pos = Hex(c.own) + " " + Hex(c.opp);
  const Bits legal = LegalMoves(c.own, c.opp);
  const std::string one = Hex(legal & (0 - legal));
  const std::vector<std::string> badJobs = {
      "",
      "new",
      "new " + Hex(c.own),
      "old " + pos,
      "New " + pos,
      "new " + pos + " " + one,
      "new " + Hex(SymmetricImage(image, c.own)) + " " + Hex(SymmetricImage(image, c.opp)),
      "new " + Hex(c.own | c.opp) + " " + Hex(c.opp),
      "new 1" + Hex(c.own) + " " + Hex(c.opp),
      "new -" + Hex(c.own).substr(1) + " " + Hex(c.opp),
      "new " + Hex(c.own) + "g " + Hex(c.opp),
      "leaf " + pos,
      "leaf " + pos + " " + Hex(legal | 1),
      "leaf " + pos + " " + Hex(legal),
      "leaf " + pos + " " + one + " 0",
  };
  for (const std::string& line : badJobs) {
    BookJob j;
    EXPECT_FALSE(book::ParseJobLine(line, j)) << "'" << line << "'";
  }
  EXPECT_TRUE([&] {
    BookJob j;
    return book::ParseJobLine("leaf " + pos + " " + one, j) && !j.fresh &&
           j.excluded == (legal & (0 - legal));
  }());
  const std::vector<std::string> badResults = {
      "new " + pos,
      "new " + pos + " 19 0 3",
      "new " + pos + " 64 0 3 10",
      "new " + pos + " -2 0 3 10",
      "new " + pos + " 19 8193 3 10",
      "new " + pos + " 19 -8193 3 10",
      "new " + pos + " 19 1.5 3 10",
      "new " + pos + " 19 0 65 10",
      "new " + pos + " 19 0 -1 10",
      "new " + pos + " 19 0 3 -1",
      "new " + pos + " 19 0 3 1x",
      "new " + pos + " 19 0 3 10 0",
      "leaf " + pos + " " + one + " 19 0 3 10",
      "same " + pos + " 19 0 3 10",
  };
  for (const std::string& line : badResults) {
    BookResult r;
    EXPECT_FALSE(book::ParseResultLine(line, r)) << "'" << line << "'";
  }
}

// The merge refuses, naming the position, a result that does not fit the
// book: a new position it holds, a leaf of one it lacks, a position twice
// (as new and as a leaf too), a move that is not legal there (or no move
// with moves at hand), a value or depth beyond the limits.
TEST(BookBuild, MergeRefusesResultsThatDoNotFit) {
  const BookFile book = test::GrownBook(3, 3);
  const std::vector<BookJob> jobs =
      book::PlanBookRound(book, ExpandLimits{16 * 128, 32 * 128, 60, 3});
  const auto first =
      std::find_if(jobs.begin(), jobs.end(), [](const BookJob& j) { return j.fresh; });
  ASSERT_NE(first, jobs.end());
  const BookJob fresh = *first;
  const BookEntry& held = book.entries[0];
  const int freshMove = LowestSquare(LegalMoves(fresh.own, fresh.opp));
  const int heldMove = LowestSquare(LegalMoves(held.own, held.opp));
  const std::string at = "the result for " + Hex(fresh.own) + " " + Hex(fresh.opp) + ": ";
  const std::string atHeld = "the result for " + Hex(held.own) + " " + Hex(held.opp) + ": ";
  const BookEntry& last = book.entries.back();
  const int lastMove = LowestSquare(LegalMoves(last.own, last.opp));
  const std::string atLast = "the result for " + Hex(last.own) + " " + Hex(last.opp) + ": ";
  const BookResult good{fresh, freshMove, 0, 3, 10};
  struct Case {
    const char* name;
    std::vector<BookResult> results;
    std::string error;
  };
  const std::string cannot = "a move, value or depth that cannot be";
  const std::vector<Case> cases = {
      {"held as new",
       {BookResult{BookJob{held.own, held.opp, true, 0}, heldMove, 0, 3, 1}},
       atHeld + "a new position the book already holds"},
      {"leaf of a missing one",
       {BookResult{BookJob{fresh.own, fresh.opp, false, 0}, freshMove, 0, 3, 1}},
       at + "a leaf of a position the book lacks"},
      {"twice", {good, good}, at + "given twice"},
      {"new and leaf",
       {BookResult{BookJob{held.own, held.opp, true, 0}, heldMove, 0, 3, 1},
        BookResult{BookJob{held.own, held.opp, false, 0}, heldMove, 0, 3, 1}},
       atHeld + "given twice"},
      {"move on a disc", {BookResult{fresh, LowestSquare(fresh.own), 0, 3, 1}}, at + cannot},
      {"move off the board", {BookResult{fresh, 64, 0, 3, 1}}, at + cannot},
      {"no move with moves", {BookResult{fresh, kNoSquare, 0, 3, 1}}, at + cannot},
      {"value", {BookResult{fresh, freshMove, kBookValueLimit + 1, 3, 1}}, at + cannot},
      {"depth", {BookResult{fresh, freshMove, 0, 65, 1}}, at + cannot},
      // A sound leaf comes first in the positions' order, the refusal after it.
      {"sound, then refused",
       {BookResult{BookJob{held.own, held.opp, false, 0}, heldMove, 5, 3, 1},
        BookResult{BookJob{last.own, last.opp, true, 0}, lastMove, 0, 3, 1}},
       atLast + "a new position the book already holds"},
  };
  for (const Case& c : cases) {
    BookFile b = book;
    std::string error;
    EXPECT_FALSE(book::MergeBookResults(b, c.results, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(BookFileBytes(b), BookFileBytes(book)) << c.name << ": the book changed";
  }
  BookFile b = book;
  std::string error;
  EXPECT_TRUE(book::MergeBookResults(b, {good}, error)) << error;
  EXPECT_EQ(b.entries.size(), book.entries.size() + 1);
}

// A root starts the walk at no loss: with no room for any loss, the plan
// from the start alone follows the best lines only, and a root off them adds
// the leaf where its own best line leaves the book; a root the book lacks
// changes nothing.
TEST(BookPlan, RootsStartTheWalkAtNoLoss) {
  const BookFile book = test::GrownBook(6, 8);
  const ExpandLimits exact{0, 0, 60, 1000};
  const std::vector<BookJob> alone = book::PlanBookRound(book, exact);
  int checked = 0;
  for (const BookEntry& root : book.entries) {
    // Its best line through the book, to the leaf that ends it.
    Bits own = root.own, opp = root.opp;
    BitPosition leafPosition{};
    bool ends = false;
    for (int steps = 0; steps < 60; ++steps) {
      const std::vector<book::BookChoice> choices = book::BookChoices(book, own, opp);
      if (choices.empty()) break;
      const BookStep step = book::PlayBookStep(own, opp, choices[0].square);
      if (!choices[0].inBook) {
        leafPosition = CanonicalPosition(step.own, step.opp);
        ends = true;
        break;
      }
      own = step.own;
      opp = step.opp;
    }
    if (!ends) continue;
    auto planned = [&](const std::vector<BookJob>& jobs) {
      return std::any_of(jobs.begin(), jobs.end(), [&](const BookJob& j) {
        return j.fresh && j.own == leafPosition.own && j.opp == leafPosition.opp;
      });
    };
    if (planned(alone)) continue;  // on a best line from the start already
    EXPECT_TRUE(planned(book::PlanBookRound(book, exact, {BitPosition{root.own, root.opp}})));
    ++checked;
  }
  EXPECT_GT(checked, 3);
  const BitPosition missing{0x0000000810000000ull, 0x0000001008000000ull ^ 0x1ull};
  ASSERT_EQ(book::FindBookEntry(book, missing.own, missing.opp), nullptr);
  const std::vector<BookJob> withMissing = book::PlanBookRound(book, exact, {missing});
  ASSERT_EQ(withMissing.size(), alone.size());
  for (size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(JobLine(withMissing[i]), JobLine(alone[i]));
}

}  // namespace
}  // namespace orv
