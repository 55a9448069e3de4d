// The analysis engine: its search and its principal variations against
// plain minimax over the same evaluation, its search to the end and its
// hand-over against the exact solver, the stop at the hard limit and on
// request.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/exact_solver.h"
#include "analysis_engine/analysis_engine.h"
#include "board/bitboard.h"
#include "learned/game_positions.h"
#include "learned/learned_eval.h"
#include "learned/plain_minimax.h"
#include "learned/random_eval.h"
#include "platform/clock.h"

namespace orv::analysis_engine {
namespace {

using learned::kEvalScale;

using test::RandomGamePosition;

using test::RandomEval;

AnalysisEngine& FreshEngine() {
  static AnalysisEngine engine;
  if (engine.table.slots.empty())
    InitAnalysisEngine(engine, RandomEval(), size_t{4} << 20);
  else
    ClearAnalysisEngine(engine);
  return engine;
}

// The end of a principal variation followed by the reference rules from
// the position: `legal` when every entry is a legal move of the side to move
// or kNoSquare where that side has none and the other has one.
struct LineEnd {
  Board board;
  Side side;
  int moves = 0;  // passes not counted
  bool legal = true;
};

LineEnd FollowLine(const Board& board, Side side, const std::vector<int>& line) {
  LineEnd end{board, side};
  for (int x : line) {
    const bool canMove = !test::PlainChildren(end.board, end.side).empty();
    if (x == kNoSquare) {
      end.legal = !canMove && !test::PlainChildren(end.board, Opponent(end.side)).empty();
    } else {
      uint8_t legal = 0;
      ref::RefPlayMove(end.board, ColumnOf(x), RowOf(x), end.side, end.board, legal);
      end.legal = legal;
      ++end.moves;
    }
    if (!end.legal) return end;
    end.side = Opponent(end.side);
  }
  return end;
}

// The value at the end of a line of a `depth` search for the side to move at
// its start: a full board's final score, or a finished game's before the
// depth is spent, else the leaf's evaluation.
int LineValue(const learned::LearnedEval& eval, Side side, int depth, const LineEnd& end) {
  int v;
  if (test::PlainFull(end.board) || (end.moves < depth && test::PlainGameOver(end.board))) {
    v = test::PlainFinalValue(end.board, end.side);
  } else {
    const BitPosition p = ToBits(end.board, end.side);
    v = learned::Evaluate(eval, p.own, p.opp);
  }
  return end.side == side ? v : -v;
}

// The table, the null windows, the aspiration windows and the ordering
// change nothing: the value at each depth is plain minimax's, on positions
// from the opening to full boards (passes and early ends included). The
// principal variation starts with the move, is legal, runs the whole depth
// (or to the end of the game) and its leaf has the value.
TEST(AnalysisEngine, SearchValueAndLineAreMinimaxAtEachDepth) {
  std::mt19937_64 rng(5);
  for (int trial = 0; trial < 150; ++trial) {
    Board board;
    Side side;
    test::PlainTestPosition(rng, board, side);
    const BitPosition p = ToBits(board, side);
    const int depth = 1 + static_cast<int>(rng() % 4);
    AnalysisEngine& engine = FreshEngine();
    SearchLimits limits;
    limits.maxDepth = depth;
    const SearchResult r = SearchPosition(engine, p.own, p.opp, limits);
    if (test::PlainGameOver(board)) {
      EXPECT_EQ(r.value, test::PlainFinalValue(board, side));
      EXPECT_TRUE(r.pv.empty());
      continue;
    }
    ASSERT_EQ(r.value, test::PlainMinimax(RandomEval(), board, side, depth))
        << "trial " << trial << " depth " << depth;
    ASSERT_FALSE(r.pv.empty());
    EXPECT_EQ(r.pv[0], r.move);
    const LineEnd end = FollowLine(board, side, r.pv);
    ASSERT_TRUE(end.legal) << "trial " << trial;
    const int empties = 64 - PopCount(p.own | p.opp);
    EXPECT_TRUE(end.moves == std::min(depth, empties) || test::PlainGameOver(end.board))
        << "trial " << trial << ": " << end.moves << " moves";
    EXPECT_EQ(LineValue(RandomEval(), side, depth, end), r.value) << "trial " << trial;
    if (r.move != kNoSquare) {
      uint64_t nodes = 0;
      EXPECT_EQ(SearchMoveValue(engine, p.own, p.opp, r.move, r.depth, nodes), r.value);
    }
  }
}

// Root moves left out: the result is the best of the others, in the midgame
// plain minimax's over those moves only, and at the hand-over each of them
// solved; the move and the line's first entry are one of the allowed moves.
TEST(AnalysisEngine, ExcludedRootMovesAreLeftOut) {
  std::mt19937_64 rng(17);
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, size_t{4} << 20);
  int checked = 0;
  for (int trial = 0; trial < 80; ++trial) {
    const bool solved = trial % 4 == 3;
    Bits own, opp;
    RandomGamePosition(rng,
                       solved ? 48 + static_cast<int>(rng() % 3) : 8 + static_cast<int>(rng() % 40),
                       own, opp);
    const Bits legal = LegalMoves(own, opp);
    if (PopCount(legal) < 2) continue;
    // A random part of the moves, never all of them.
    Bits excluded = legal & rng();
    if (excluded == legal) excluded &= excluded - 1;
    const Board board = FromColourBits(own, opp);
    SearchLimits limits;
    limits.excluded = excluded;
    limits.maxDepth = 1 + static_cast<int>(rng() % 3);
    if (solved) limits.handoverEmpties = 64;
    const SearchResult r = SearchPosition(FreshEngine(), own, opp, limits);
    int best = -kInfinity;
    for (Bits m = legal & ~excluded; m; m &= m - 1) {
      const int square = LowestSquare(m);
      const int v =
          solved ? analysis::ExactMoveValue(solver, board, kBlack, SquareOf(square)) * kEvalScale
                 : [&] {
                     Board next;
                     uint8_t ok = 0;
                     ref::RefPlayMove(board, ColumnOf(square), RowOf(square), kBlack, next, ok);
                     return -test::PlainMinimax(RandomEval(), next, kWhite, limits.maxDepth - 1);
                   }();
      best = std::max(best, v);
    }
    ASSERT_EQ(r.value, best) << "trial " << trial;
    EXPECT_EQ(r.exact, solved);
    ASSERT_NE(r.move, kNoSquare);
    EXPECT_TRUE((legal & ~excluded) >> r.move & 1) << "trial " << trial;
    ASSERT_FALSE(r.pv.empty());
    EXPECT_EQ(r.pv[0], r.move);
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

// In the midgame a depth-10 search gives its whole line, and a legal one
// with ProbCut too (which cuts only outside the open window).
TEST(AnalysisEngine, MidgameLineAtDepthTen) {
  std::mt19937_64 rng(6);  // positions of a moderate tree under the random weights
  for (int trial = 0; trial < 2; ++trial) {
    const Board board = ref::RandomPlayoutBoard(rng, 36 + 4 * trial);
    const Side side = trial % 2 ? kWhite : kBlack;
    const BitPosition p = ToBits(board, side);
    if (!LegalMoves(p.own, p.opp)) continue;
    SearchLimits limits;
    limits.maxDepth = 10;
    limits.probcut = trial % 2 == 1;
    const SearchResult r = SearchPosition(FreshEngine(), p.own, p.opp, limits);
    ASSERT_EQ(r.depth, 10);
    ASSERT_FALSE(r.pv.empty());
    EXPECT_EQ(r.pv[0], r.move);
    const LineEnd end = FollowLine(board, side, r.pv);
    ASSERT_TRUE(end.legal) << "trial " << trial;
    EXPECT_GE(end.moves, 6) << "trial " << trial;
    if (!limits.probcut) {
      EXPECT_EQ(end.moves, 10) << "trial " << trial;
      EXPECT_EQ(LineValue(RandomEval(), side, 10, end), r.value) << "trial " << trial;
    }
  }
}

// The two builds of the search nodes (the baseline one forced, and the one
// picked for this processor) search the same tree: the same move, value,
// line and node count, with and without ProbCut.
TEST(AnalysisEngine, BaselineNodesSearchTheSameTree) {
  std::mt19937_64 rng(21);
  for (int trial = 0; trial < 6; ++trial) {
    const Board board = ref::RandomPlayoutBoard(rng, 16 + 5 * trial);
    const BitPosition p = ToBits(board, trial % 2 ? kWhite : kBlack);
    if (!LegalMoves(p.own, p.opp)) continue;
    SearchLimits limits;
    limits.maxDepth = 9;
    limits.probcut = trial % 2 == 1;
    SearchResult r[2];
    for (int baseline = 0; baseline < 2; ++baseline) {
      UseBaselineSearchNodes(baseline == 1);
      r[baseline] = SearchPosition(FreshEngine(), p.own, p.opp, limits);
    }
    UseBaselineSearchNodes(false);
    EXPECT_EQ(r[0].move, r[1].move) << "trial " << trial;
    EXPECT_EQ(r[0].value, r[1].value) << "trial " << trial;
    EXPECT_EQ(r[0].pv, r[1].pv) << "trial " << trial;
    EXPECT_EQ(r[0].nodes, r[1].nodes) << "trial " << trial;
    EXPECT_GT(r[0].nodes, 1000u) << "trial " << trial;
  }
}

// Every move of the line is a best move by the exact values, and the line
// ends the game.
void ExpectBestPlay(analysis::ExactSolver& solver, Bits own, Bits opp, const std::vector<int>& pv,
                    int trial) {
  for (int x : pv) {
    if (x == kNoSquare) {
      ASSERT_FALSE(LegalMoves(own, opp)) << "trial " << trial;
      ASSERT_TRUE(LegalMoves(opp, own)) << "trial " << trial;
      std::swap(own, opp);
      continue;
    }
    ASSERT_TRUE(LegalMoves(own, opp) & SquareBit(x)) << "trial " << trial;
    const int value = analysis::SolveExact(solver, own, opp).value;
    const Bits f = Flips(own, opp, x);
    const Bits childOwn = opp ^ f, childOpp = own | f | SquareBit(x);
    ASSERT_EQ(-analysis::SolveExact(solver, childOwn, childOpp).value, value)
        << "trial " << trial << " move " << x;
    own = childOwn;
    opp = childOpp;
  }
  EXPECT_FALSE(LegalMoves(own, opp) || LegalMoves(opp, own)) << "trial " << trial;
}

// To the end of the game the engine's own search (no hand-over) is exact:
// the solver's value, a best move, every move's value with --all and a line
// of best play, at 10 to 14 empty squares, with ProbCut in the iterations
// before too. The hand-over gives the same value and a line of best play.
TEST(AnalysisEngine, OwnSearchToTheEndIsTheExactValue) {
  std::mt19937_64 rng(11);
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, size_t{4} << 20);
  for (int trial = 0; trial < 15; ++trial) {
    const int empties = 10 + trial % 5;
    Bits own, opp;
    do RandomGamePosition(rng, 60 - empties, own, opp);
    while (64 - PopCount(own | opp) != empties || !LegalMoves(own, opp));
    const Board board = FromColourBits(own, opp);
    const int exact = analysis::SolveExact(solver, board, kBlack).value;
    SearchLimits limits;
    limits.allMoves = trial % 2 == 1;
    limits.probcut = trial % 3 != 0;
    const SearchResult r = SearchPosition(FreshEngine(), own, opp, limits);
    ASSERT_EQ(r.value, exact * kEvalScale) << "trial " << trial;
    EXPECT_TRUE(r.exact);
    EXPECT_EQ(r.depth, empties);
    EXPECT_EQ(analysis::ExactMoveValue(solver, board, kBlack, SquareOf(r.move)), exact);
    for (const MoveValue& m : r.moves)
      EXPECT_EQ(m.value,
                analysis::ExactMoveValue(solver, board, kBlack, SquareOf(m.square)) * kEvalScale);
    ASSERT_FALSE(r.pv.empty());
    EXPECT_EQ(r.pv[0], r.move);
    ExpectBestPlay(solver, own, opp, r.pv, trial);
    limits.handoverEmpties = empties;
    const SearchResult solved = SearchPosition(FreshEngine(), own, opp, limits);
    EXPECT_EQ(solved.value, exact * kEvalScale);
    ASSERT_FALSE(solved.pv.empty());
    EXPECT_EQ(solved.pv[0], solved.move);
    ExpectBestPlay(solver, own, opp, solved.pv, trial);
  }
}

// The solver's table is allocated at the engine's first hand-over and not
// before: a start with the default solver size and midgame searches (a
// clear among them) leave it unallocated; a search within the hand-over
// allocates it and gives the exact value; a new start gives it back.
TEST(AnalysisEngine, SolverTableComesWithTheFirstHandover) {
  std::mt19937_64 rng(12);
  auto positionAt = [&rng](int empties, Bits& own, Bits& opp) {
    do RandomGamePosition(rng, 60 - empties, own, opp);
    while (64 - PopCount(own | opp) != empties || !LegalMoves(own, opp));
  };
  AnalysisEngine engine;
  InitAnalysisEngine(engine, RandomEval(), size_t{1} << 20);
  EXPECT_EQ(engine.solver.table.slots.capacity(), 0u);
  Bits own, opp;
  positionAt(30, own, opp);
  SearchLimits limits;
  limits.maxDepth = 4;
  limits.handoverEmpties = 12;
  EXPECT_FALSE(SearchPosition(engine, own, opp, limits).exact);
  ClearAnalysisEngine(engine);
  EXPECT_FALSE(SearchPosition(engine, own, opp, limits).exact);
  EXPECT_EQ(engine.solver.table.slots.capacity(), 0u);

  positionAt(10, own, opp);
  const SearchResult r = SearchPosition(engine, own, opp, limits);
  EXPECT_TRUE(r.exact);
  analysis::ExactSolver check;
  analysis::InitExactSolver(check, size_t{1} << 20);
  EXPECT_EQ(r.value, analysis::SolveExact(check, own, opp).value * kEvalScale);
  EXPECT_GE(engine.solver.table.slots.size() * sizeof(analysis::TableSlot),
            analysis::kDefaultTableBytes / 2);

  InitAnalysisEngine(engine, RandomEval(), size_t{1} << 20);
  EXPECT_EQ(engine.solver.table.slots.capacity(), 0u);
}

class ManualClock : public ::testing::Test {
 protected:
  void TearDown() override { UseSystemClock(); }
};

// At the hard limit the search stops within its clock check and keeps the
// last finished iteration: a legal move and a value from some depth, even
// when the limit is all but nothing.
TEST_F(ManualClock, SearchStopsAtTheHardLimit) {
  const Bits own = SquareBit(Offset(5, 4)) | SquareBit(Offset(4, 5));
  const Bits opp = SquareBit(Offset(4, 4)) | SquareBit(Offset(5, 5));
  for (Seconds hard : {0.001, 2.0}) {
    UseManualClock(100, 0.01);
    SearchLimits limits;
    limits.softSeconds = hard / 2;
    limits.hardSeconds = hard;
    limits.probcut = true;
    const SearchResult r = SearchPosition(FreshEngine(), own, opp, limits);
    EXPECT_LE(r.seconds, hard + 0.1);
    EXPECT_GE(r.depth, 1);
    EXPECT_LT(r.depth, 30);
    EXPECT_TRUE(LegalMoves(own, opp) & SquareBit(r.move)) << hard;
    ASSERT_FALSE(r.pv.empty());
    EXPECT_EQ(r.pv[0], r.move);
  }
}

// A stop request ends a search without limits: set before it, after the
// first iteration; set from another thread while it runs, within its clock
// check. Either way the result is a finished iteration's, a legal move
// leading its line.
TEST(AnalysisEngine, StopRequestEndsTheSearch) {
  std::mt19937_64 rng(31);
  Bits own, opp;
  do RandomGamePosition(rng, 20, own, opp);
  while (!LegalMoves(own, opp));
  const Board board = FromColourBits(own, opp);
  AnalysisEngine& engine = FreshEngine();
  auto expectFinished = [&](const SearchResult& r) {
    EXPECT_TRUE(LegalMoves(own, opp) & SquareBit(r.move));
    ASSERT_FALSE(r.pv.empty());
    EXPECT_EQ(r.pv[0], r.move);
    const LineEnd end = FollowLine(board, kBlack, r.pv);
    EXPECT_TRUE(end.legal);
    // A move taken from the unfinished iteration brings that iteration's line.
    EXPECT_GE(end.moves, r.depth);
    EXPECT_LE(end.moves, r.depth + 1);
  };

  engine.stop = true;
  const SearchResult first = SearchPosition(engine, own, opp, SearchLimits{});
  EXPECT_EQ(first.depth, 1);
  expectFinished(first);

  engine.stop = false;
  std::thread stopper([&engine] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.stop = true;
  });
  const SearchResult r = SearchPosition(engine, own, opp, SearchLimits{});
  stopper.join();
  engine.stop = false;
  EXPECT_GE(r.depth, 1);
  EXPECT_LT(r.depth, 40);  // a search to the end of 40 empty squares never finishes here
  expectFinished(r);
}

}  // namespace
}  // namespace orv::analysis_engine
