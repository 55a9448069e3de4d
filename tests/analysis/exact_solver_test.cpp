// The analysis solver's values against ORVEX's endgame solver on random
// positions and against a plain minimax over byte boards on small ones.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "analysis/exact_solver.h"
#include "analysis/stable_discs.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "engine_orvex/endgame.h"
#include "engine_orvex/positions.h"
#include "eval/eval.h"
#include "learned/game_positions.h"
#include "learned/learned_eval.h"
#include "learned/random_eval.h"
#include "platform/random.h"
#include "platform/search_log.h"

namespace orv {
namespace {

using test::EmptyCount;
using test::RandomPosition;

bool Sanitized() { return std::getenv("ORV_SANITIZED") != nullptr; }

// What the side to move can do at the root of a position.
enum class Root { Moves, Pass, Over };

Root RootOf(const Board& board, Side side) {
  const BitPosition p = ToBits(board, side);
  if (LegalMoves(p.own, p.opp)) return Root::Moves;
  return LegalMoves(p.opp, p.own) ? Root::Pass : Root::Over;
}

// A position with `empties` empty squares at random places and every other
// square black or white at random, one colour often far ahead, drawn until
// the side to move has moves, must pass, or the game is over, as `root` asks:
// unreachable positions full of passes and early ends.
void RandomFill(std::mt19937_64& rng, int empties, Root root, Board& board, Side& side) {
  constexpr int kBlackPercent[4] = {50, 85, 97, 100};
  do {
    const int blackPercent = kBlackPercent[rng() % 4];
    board = Board{};
    for (Cell& c : board.cells) c = static_cast<int>(rng() % 100) < blackPercent ? kBlack : kWhite;
    for (int placed = 0; placed < empties;) {
      Cell& c = board.cells[rng() % 64];
      if (c != kEmpty) {
        c = kEmpty;
        ++placed;
      }
    }
    side = (rng() & 1) ? kBlack : kWhite;
  } while (RootOf(board, side) != root);
}

// ORVEX's solver, unlimited, as a disc difference for the side to move.
int OrvexValue(const Board& board, Side side, Square& move) {
  uint64_t nodes = 0;
  return SolveEndgameExactly(board, side, move, nodes);
}

// The game's value by the rules alone: every legal move on a fresh board,
// passes, and the final score when neither side can move.
int Minimax(const Board& board, Side side, bool passed) {
  MoveMap map;
  uint8_t count = 0;
  GenerateMoveMap(board, side, map, count);
  if (count == 0) {
    if (passed) {
      StabilityFeatures f;
      CountDiscs(board, f);
      return FinalScore(f.of(side).Discs, f.of(Opponent(side)).Discs);
    }
    return -Minimax(board, Opponent(side), true);
  }
  int best = -1000;
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r) {
      if (!map.at(c, r)) continue;
      Board next;
      uint8_t legal = 0;
      PlayMove(board, c, r, side, next, legal);
      best = std::max(best, -Minimax(next, Opponent(side), false));
    }
  return best;
}

// Value and move of the analysis solver: the value equals `expected`, and the
// move it names (none for a pass or a finished game) is legal and reaches it.
void ExpectExact(analysis::ExactSolver& solver, const Board& board, Side side, int expected) {
  const analysis::ExactResult r = analysis::SolveExact(solver, board, side);
  ASSERT_EQ(r.value, expected) << "position " << testing::PrintToString(board.cells) << " side "
                               << int(side);
  const BitPosition p = ToBits(board, side);
  if (!LegalMoves(p.own, p.opp)) {
    EXPECT_EQ(r.move, kNoMove);
    return;
  }
  ASSERT_TRUE(LegalMoves(p.own, p.opp) & SquareBit(Offset(r.move.column, r.move.row)));
  EXPECT_EQ(analysis::ExactMoveValue(solver, board, side, r.move), expected);
}

constexpr Root kRoots[] = {Root::Moves, Root::Pass, Root::Over};

// Weights drawn at random: the learned ordering then tries moves in an
// arbitrary order, which must change the speed only, never a value.
const learned::LearnedEval& RandomLearnedEval() { return test::RandomEval(99, 1000); }

// Both orderings: the opponent's mobility alone, and the learned evaluation's.
class ExactSolverOrdering : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) solver.eval = &RandomLearnedEval();
  }
  analysis::ExactSolver solver;
};
INSTANTIATE_TEST_SUITE_P(Orderings, ExactSolverOrdering, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Learned" : "Mobility"; });

TEST_P(ExactSolverOrdering, AgreesWithOrvexSolverOnRandomPositions) {
  analysis::InitExactSolver(solver, size_t{4} << 20);
  std::mt19937_64 rng(12);
  // Empties 4..16 from random play, fewer of the slow ones; the sanitized
  // build runs a thinner sample of the same positions.
  const int perEmpties = Sanitized() ? 3 : 10;
  for (int empties = 4; empties <= 16; ++empties) {
    const int count = empties <= 12 ? perEmpties : empties <= 14 ? perEmpties / 2 : 1;
    for (int i = 0; i < count; ++i) {
      Board board;
      Side side;
      RandomPosition(rng, empties, board, side);
      Square orvexMove;
      const int expected = OrvexValue(board, side, orvexMove);
      ExpectExact(solver, board, side, expected);
      if (orvexMove != kNoMove) {
        EXPECT_EQ(analysis::ExactMoveValue(solver, board, side, orvexMove), expected);
      }
    }
  }
  // Random fills: moves, a pass and finished games at every size.
  for (int i = 0; i < (Sanitized() ? 60 : 150); ++i) {
    Board board;
    Side side;
    RandomFill(rng, 1 + static_cast<int>(rng() % 14), kRoots[i % 3], board, side);
    Square orvexMove;
    ExpectExact(solver, board, side, OrvexValue(board, side, orvexMove));
  }
}

TEST_P(ExactSolverOrdering, AgreesWithMinimaxOnSmallPositions) {
  analysis::InitExactSolver(solver, size_t{1} << 20);
  std::mt19937_64 rng(34);
  for (int i = 0; i < (Sanitized() ? 60 : 300); ++i) {
    Board board;
    Side side;
    const int empties = 1 + static_cast<int>(rng() % 8);
    if (i % 4 == 3)
      RandomPosition(rng, empties, board, side);
    else
      RandomFill(rng, empties, kRoots[i % 4], board, side);
    ExpectExact(solver, board, side, Minimax(board, side, false));
  }
}

// Given the value a solve found, BestExactMove names a legal move that
// reaches it (none for a pass or a finished game), on one thread and on
// several, on a table warm from the solve and on one that is not.
TEST_P(ExactSolverOrdering, BestExactMoveReachesTheSolvedValue) {
  analysis::InitExactSolver(solver, size_t{4} << 20);
  analysis::ExactSolver cold, parallel;
  analysis::InitExactSolver(cold, size_t{4} << 20);
  analysis::InitExactSolver(parallel, size_t{4} << 20, 3);
  cold.eval = parallel.eval = solver.eval;
  std::mt19937_64 rng(90);
  for (int i = 0; i < (Sanitized() ? 40 : 120); ++i) {
    Board board;
    Side side;
    if (i % 4 == 3)
      RandomFill(rng, 1 + static_cast<int>(rng() % 12), kRoots[i % 3], board, side);
    else
      RandomPosition(rng, 4 + static_cast<int>(rng() % 13), board, side);
    const BitPosition p = ToBits(board, side);
    const int value = analysis::SolveExact(solver, p.own, p.opp).value;
    for (analysis::ExactSolver* s : {&solver, &cold, &parallel}) {
      analysis::ClearExactSolver(cold);
      const analysis::ExactResult best = analysis::BestExactMove(*s, p.own, p.opp, value);
      EXPECT_EQ(best.value, value);
      if (!LegalMoves(p.own, p.opp)) {
        EXPECT_EQ(best.move, kNoMove);
        continue;
      }
      ASSERT_TRUE(LegalMoves(p.own, p.opp) & SquareBit(Offset(best.move.column, best.move.row)));
      EXPECT_EQ(analysis::ExactMoveValue(cold, board, side, best.move), value);
    }
  }
}

// Follows `line` from the position of exact value `value`: each move legal
// and keeping the value (by `check`'s solves), a pass only where the side has
// no move, never a pass last; `toTheEnd`: the game is over after it.
void ExpectBestLine(analysis::ExactSolver& check, Bits own, Bits opp, int value,
                    const std::vector<int>& line, bool toTheEnd) {
  for (size_t i = 0; i < line.size(); ++i) {
    const int x = line[i];
    if (x == kNoSquare) {
      ASSERT_FALSE(LegalMoves(own, opp)) << "entry " << i;
      ASSERT_TRUE(LegalMoves(opp, own)) << "entry " << i;
      ASSERT_LT(i + 1, line.size()) << "a pass ends the line";
      std::swap(own, opp);
    } else {
      ASSERT_TRUE(LegalMoves(own, opp) & SquareBit(x)) << "entry " << i;
      const Bits f = Flips(own, opp, x);
      const Bits mover = own | f | SquareBit(x);
      own = opp ^ f;
      opp = mover;
      ASSERT_EQ(analysis::SolveExact(check, own, opp).value, -value) << "entry " << i;
    }
    value = -value;
  }
  if (toTheEnd) {
    EXPECT_FALSE(LegalMoves(own, opp) || LegalMoves(opp, own));
  }
}

// ExactLine from a solve's value and move: a line of best play to the end of
// the game, passes included, or as much of it as the limit allows, on
// positions full of passes and on positions of play.
TEST(ExactSolver, ExactLineIsBestPlay) {
  analysis::ExactSolver solver, check;
  analysis::InitExactSolver(solver, size_t{4} << 20);
  analysis::InitExactSolver(check, size_t{4} << 20);
  std::mt19937_64 rng(91);
  for (int i = 0; i < (Sanitized() ? 12 : 40); ++i) {
    Board board;
    Side side;
    if (i % 2)
      RandomFill(rng, 4 + static_cast<int>(rng() % 9), i % 4 == 1 ? Root::Moves : Root::Pass, board,
                 side);
    else
      RandomPosition(rng, 4 + static_cast<int>(rng() % 11), board, side);
    const BitPosition p = ToBits(board, side);
    const analysis::ExactResult r = analysis::SolveExact(solver, p.own, p.opp);
    const int first = r.move == kNoMove ? kNoSquare : Offset(r.move.column, r.move.row);
    for (size_t limit : {size_t{128}, size_t{3}}) {
      uint64_t nodes = 0;
      const std::vector<int> line =
          analysis::ExactLine(solver, p.own, p.opp, r.value, first, limit, nodes);
      SCOPED_TRACE(testing::Message() << "case " << i << " limit " << limit);
      ASSERT_LE(line.size(), limit);
      ASSERT_FALSE(line.empty());
      EXPECT_EQ(line[0], first);
      ExpectBestLine(check, p.own, p.opp, r.value, line, limit == 128);
    }
  }
}

// A table of one bucket makes every position share two slots: the values
// must not change, only the speed.
TEST(ExactSolver, TinyTableGivesTheSameValues) {
  analysis::ExactSolver big, tiny;
  analysis::InitExactSolver(big, size_t{1} << 20);
  analysis::InitExactSolver(tiny, 1);
  ASSERT_EQ(tiny.table.slots.size(), 2u);
  std::mt19937_64 rng(56);
  for (int i = 0; i < (Sanitized() ? 5 : 20); ++i) {
    Board board;
    Side side;
    RandomPosition(rng, 12, board, side);
    EXPECT_EQ(analysis::SolveExact(tiny, board, side).value,
              analysis::SolveExact(big, board, side).value);
  }
}

// Where the learned ordering takes over from the mobility ordering (14 empty
// squares and more), both give the same values.
TEST(ExactSolver, LearnedOrderingKeepsTheValuesHighInTheTree) {
  analysis::ExactSolver mobility, ordered;
  analysis::InitExactSolver(mobility, size_t{16} << 20);
  analysis::InitExactSolver(ordered, size_t{16} << 20);
  ordered.eval = &RandomLearnedEval();
  std::mt19937_64 rng(78);
  for (int i = 0; i < (Sanitized() ? 2 : 8); ++i) {
    Board board;
    Side side;
    RandomPosition(rng, 16 + i % 3, board, side);
    EXPECT_EQ(analysis::SolveExact(ordered, board, side).value,
              analysis::SolveExact(mobility, board, side).value);
  }
}

// The solver's stable discs are never flipped: on positions of random games,
// every random continuation to the end leaves each of them its colour. The
// corners held are among them, and a full board is stable all over.
TEST(StableDiscs, NeverFlipInAnyContinuation) {
  std::mt19937_64 rng(5);
  int stableSeen = 0;
  for (int trial = 0; trial < 400; ++trial) {
    Bits own, opp;
    test::RandomGamePosition(rng, 20 + static_cast<int>(rng() % 40), own, opp);
    const Bits stableOwn = analysis::StableDiscs(own, opp),
               stableOpp = analysis::StableDiscs(opp, own);
    ASSERT_EQ(stableOwn & ~own, 0u);
    ASSERT_EQ(stableOpp & ~opp, 0u);
    constexpr Bits kCorners = 0x8100000000000081ull;
    EXPECT_EQ(own & kCorners & ~stableOwn, 0u);
    stableSeen += PopCount(stableOwn | stableOpp);
    for (int run = 0; run < 8; ++run) {
      Bits a = own, b = opp;  // a to move; `aIsOwn` tells whose discs a holds
      bool aIsOwn = true;
      for (int passes = 0; passes < 2;) {
        Bits legal = LegalMoves(a, b);
        if (!legal) {
          ++passes;
        } else {
          passes = 0;
          for (int k = static_cast<int>(rng() % PopCount(legal)); k > 0; --k) legal &= legal - 1;
          const int x = LowestSquare(legal);
          const Bits f = Flips(a, b, x);
          a |= f | SquareBit(x);
          b &= ~f;
        }
        std::swap(a, b);
        aIsOwn = !aIsOwn;
        const Bits nowOwn = aIsOwn ? a : b, nowOpp = aIsOwn ? b : a;
        ASSERT_EQ(stableOwn & ~nowOwn, 0u) << trial;
        ASSERT_EQ(stableOpp & ~nowOpp, 0u) << trial;
      }
    }
  }
  EXPECT_GT(stableSeen, 400);  // the positions hold stable discs to test
  const Bits half = 0x00000000FFFFFFFFull;
  EXPECT_EQ(analysis::StableDiscs(half, ~half), half);
}

}  // namespace
}  // namespace orv
