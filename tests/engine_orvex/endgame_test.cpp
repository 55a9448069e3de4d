#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/board.h"
#include "engine_orvex/endgame.h"
#include "engine_orvex/positions.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/search_log.h"
#include "reference/endgame_reference.h"

namespace orv {
namespace {

using test::BoardFromText;
using test::EmptyCount;
using test::RandomPosition;

bool Sanitized() { return std::getenv("ORV_SANITIZED") != nullptr; }

// Everything one solver call produces.
struct SolveRun {
  Square square;
  double value = 0;
  uint8_t complete = 0;
  uint64_t nodes = 0;
  uint64_t draws = 0;
  std::string log;
};

using SolveFn = void (*)(const Board&, Side, Square&, double&, uint8_t&, EngineContext&);

// One solver call with a fixed seed, the log captured, and a manual clock
// that starts at 1000 s and advances `clockStep` at every reading.
SolveRun Solve(SolveFn solve, const Board& board, Side side, Square hint, Seconds budget,
               uint64_t seed = 7, Seconds clockStep = 0) {
  SeedRandom(seed);
  UseManualClock(1000.0, clockStep);
  SearchLog log;
  Seconds moveBudget = 0, endgameBudget = budget;
  std::string bestLine;
  EngineContext context{log, moveBudget, endgameBudget, bestLine};
  SolveRun run;
  run.square = hint;
  solve(board, side, run.square, run.value, run.complete, context);
  run.nodes = context.nodes;
  run.draws = RandomDrawCount();
  run.log = log.captured;
  UseSystemClock();
  return run;
}

void ExpectSameRun(const SolveRun& fast, const SolveRun& ref) {
  EXPECT_EQ(fast.square, ref.square);
  EXPECT_EQ(fast.value, ref.value);
  EXPECT_EQ(fast.complete, ref.complete);
  EXPECT_EQ(fast.nodes, ref.nodes);
  EXPECT_EQ(fast.draws, ref.draws);
  EXPECT_EQ(fast.log, ref.log);
}

std::string BoardText(const Board& b, Side side) {
  std::string t;
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 8; ++c) t += "-XO"[b.at(c, r)];
  return t + (side == kBlack ? " X" : " O");
}

// The exact game value in discs for the side to move, by plain minimax.
int ExactScore(Bits own, Bits opp) {
  Bits moves = LegalMoves(own, opp);
  if (!moves) {
    if (LegalMoves(opp, own)) return -ExactScore(opp, own);
    const int x = PopCount(own), y = PopCount(opp);
    return x > y ? 64 - 2 * y : x < y ? 2 * x - 64 : 0;
  }
  int best = -1000;
  for (; moves; moves &= moves - 1) {
    const int sq = LowestSquare(moves);
    const Bits f = Flips(own, opp, sq);
    best = std::max(best, -ExactScore(opp & ~f, own | f | SquareBit(sq)));
  }
  return best;
}

// A hint for the root: none, the first legal move, or a random legal one.
Square SomeHint(std::mt19937_64& rng, const Board& board, Side side) {
  const BitPosition p = ToBits(board, side);
  Bits moves = LegalMoves(p.own, p.opp);
  if (!moves || rng() % 3 == 0) return kNoMove;
  int k = static_cast<int>(rng() % PopCount(moves));
  while (k--) moves &= moves - 1;
  return SquareOf(LowestSquare(moves));
}

std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> lines;
  size_t start = 0, end;
  while ((end = log.find("\r\n", start)) != std::string::npos) {
    lines.push_back(log.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The fast solver against the literal one on random positions, complete
// solves: same move, value, nodes, random draws and log, byte for byte. Trees
// too large for the literal solver to finish quickly are skipped.
void ExpectReferenceRunsOnRandomPositions(int perDepth, uint64_t maxNodes) {
  std::mt19937_64 rng(2024);
  int compared = 0;
  for (int empties = 8; empties <= 14; ++empties) {
    for (int i = 0; i < (empties <= 12 ? perDepth : perDepth / 4); ++i) {
      Board board;
      Side side;
      RandomPosition(rng, empties, board, side);
      const Square hint = SomeHint(rng, board, side);
      const uint64_t seed = rng();
      SCOPED_TRACE(BoardText(board, side));
      SolveRun fast = Solve(SolveEndgame, board, side, hint, 1e9, seed, 0.01);
      EXPECT_EQ(fast.complete, 1);
      if (fast.nodes > maxNodes) continue;
      SolveRun ref = Solve(ref::RefSolveEndgame, board, side, hint, 1e9, seed, 0.01);
      ExpectSameRun(fast, ref);
      ++compared;
    }
  }
  EXPECT_GT(compared, perDepth * 3);
}

TEST(EndgameSolver, MatchesReferenceOnRandomPositions) {
  ExpectReferenceRunsOnRandomPositions(Sanitized() ? 8 : 16, Sanitized() ? 400000 : 800000);
}

// The nodes built for the baseline instruction set, whichever the machine
// would pick.
TEST(EndgameSolver, BaselineNodesMatchReference) {
  UseBaselineEndgameNodes(true);
  ExpectReferenceRunsOnRandomPositions(8, Sanitized() ? 200000 : 400000);
  UseBaselineEndgameNodes(false);
}

// Budgets that run out during a pass: the abandoned passes keep what their
// roots completed, exactly as the literal solver does.
TEST(EndgameSolver, MatchesReferenceWhenTheBudgetRunsOut) {
  std::mt19937_64 rng(77);
  const int count = Sanitized() ? 12 : 40;
  int abandoned = 0;
  for (int i = 0; i < count; ++i) {
    Board board;
    Side side;
    RandomPosition(rng, 10 + static_cast<int>(rng() % 5), board, side);
    const Square hint = SomeHint(rng, board, side);
    const Seconds budget = 0.01 * static_cast<int>(rng() % 60);
    const uint64_t seed = rng();
    SCOPED_TRACE(BoardText(board, side));
    SolveRun fast = Solve(SolveEndgame, board, side, hint, budget, seed, 0.01);
    SolveRun ref = Solve(ref::RefSolveEndgame, board, side, hint, budget, seed, 0.01);
    ExpectSameRun(fast, ref);
    abandoned += fast.complete == 0;
  }
  EXPECT_GT(abandoned, count / 4);  // the fixture does reach the abort paths
}

// Values against plain minimax, on positions with passes and early ends among
// them; the value carries the number of empty squares.
TEST(EndgameSolver, ValueIsTheExactGameScore) {
  std::mt19937_64 rng(5);
  int withPass = 0;
  for (int i = 0; i < (Sanitized() ? 40 : 150); ++i) {
    Board board;
    Side side;
    RandomPosition(rng, 1 + static_cast<int>(rng() % 8), board, side);
    const BitPosition p = ToBits(board, side);
    if (!LegalMoves(p.own, p.opp) && !LegalMoves(p.opp, p.own)) continue;
    withPass += LegalMoves(p.own, p.opp) == 0;
    SCOPED_TRACE(BoardText(board, side));
    SolveRun run = Solve(SolveEndgame, board, side, kNoMove, 1e9);
    const int n = EmptyCount(board);
    EXPECT_EQ(run.value, TagWithDepth(100.0 * ExactScore(p.own, p.opp), n));
    EXPECT_EQ(run.complete, 1);
  }
  EXPECT_GT(withPass, 0);
}

// One empty square the side to move can fill: the full board's difference.
TEST(EndgameSolver, OneEmptySquare) {
  const Board board =
      BoardFromText("XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX OOOOOOOO OOOOOOOO XOOOOOO-");
  SolveRun run = Solve(SolveEndgame, board, kBlack, kNoMove, -5.0);
  // Black flips B8..G8, H6..H7 and F6..G7: 52 black discs against 12.
  EXPECT_EQ(run.square, (Square{8, 8}));
  EXPECT_EQ(run.value, 4000.000001);
  EXPECT_EQ(run.complete, 1);  // nodes with fewer than 8 moves to go never look at the clock
}

// White's one disc falls: the game ends with 14 squares empty, which go to
// black, the winner (64 - 0 rather than 50 - 0). Exact log of a win.
TEST(EndgameSolver, EmptiesGoToTheWinner) {
  const Board board =
      BoardFromText("XXXXXXO- XXXXXX-- XXXXXX-- XXXXXX-- XXXXXX-- XXXXXX-- XXXXXX-- XXXXXX--");
  SolveRun run = Solve(SolveEndgame, board, kBlack, kNoMove, 50.0);
  EXPECT_EQ(run.log,
            "Zavolana procedura koncovka s hloubkou 15 a casem  50.00\r\n"
            "15.uroven 8 1   6400.000      2       0.00 1\r\n"
            "15.uroven 8 1   6400.000      4       0.00 1\r\n"
            "Vysledny tah : 8 1 6400.000015\r\n"
            "\r\n");
  EXPECT_EQ(run.nodes, 4u);

  // White must pass first; the pass keeps the depth and the solver still
  // reaches the end. The root never moves, so no square comes back.
  SolveRun passed = Solve(SolveEndgame, board, kWhite, kNoMove, 50.0);
  EXPECT_EQ(passed.log,
            "Zavolana procedura koncovka s hloubkou 15 a casem  50.00\r\n"
            "15.uroven 0 0  -6400.000      3       0.00 1 - \r\n"
            "15.uroven 0 0  -6400.000      6       0.00 1\r\n"
            "Vysledny tah : 0 0 -6400.000015\r\n"
            "\r\n");
}

// The budget already spent at 12 empty squares: pass 1 gives up at its root.
TEST(EndgameSolver, NegativeBudgetGivesNoResult) {
  std::mt19937_64 rng(12);
  Board board;
  Side side;
  RandomPosition(rng, 12, board, side);
  const Square hint = SomeHint(rng, board, side);
  ASSERT_GT(hint.column, 0);
  SolveRun run = Solve(SolveEndgame, board, side, hint, -10.0);
  const std::string status = "12.uroven " + std::to_string(hint.column) + " " +
                             std::to_string(hint.row) + " -10000.000      1       0.00 0";
  EXPECT_EQ(run.log, "Zavolana procedura koncovka s hloubkou 12 a casem -10.00\r\n" + status +
                         "\r\n" + "Vysledny tah : 0 0   0.000012\r\n\r\n");
  EXPECT_EQ(run.square, kNoMove);
  EXPECT_EQ(run.value, 0.000012);
  EXPECT_EQ(run.complete, 0);
}

// A drawn position: pass 1 fails low (" - "), the exact pass finds 0, and the
// value is the bare depth tag.
TEST(EndgameSolver, DrawnPosition) {
  std::mt19937_64 rng(99);
  Board board;
  Side side;
  BitPosition p;
  do {
    RandomPosition(rng, 9, board, side);
    p = ToBits(board, side);
  } while (PopCount(LegalMoves(p.own, p.opp)) < 2 || ExactScore(p.own, p.opp) != 0);
  SolveRun run = Solve(SolveEndgame, board, side, kNoMove, 1e9);
  const std::vector<std::string> lines = Lines(run.log);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 3), " - ");
  EXPECT_NE(lines[2].find("      0.000 "), std::string::npos);
  EXPECT_EQ(lines[3].substr(lines[3].size() - 10), "  0.000009");
  EXPECT_EQ(run.value, 0.000009);
  EXPECT_GT(run.square.column, 0);
}

// Two root moves with the same best value: each is played about half the
// time over many seeds.
TEST(EndgameSolver, EqualMovesAreChosenAtRandom) {
  std::mt19937_64 rng(3);
  Board board;
  Side side;
  std::vector<Square> bestMoves;
  for (;;) {
    RandomPosition(rng, 6, board, side);
    const BitPosition p = ToBits(board, side);
    bestMoves.clear();
    int best = -1000;
    for (Bits m = LegalMoves(p.own, p.opp); m; m &= m - 1) {
      const int sq = LowestSquare(m);
      const Bits f = Flips(p.own, p.opp, sq);
      const int v = -ExactScore(p.opp & ~f, p.own | f | SquareBit(sq));
      if (v > best) bestMoves.clear();
      if (v >= best) {
        best = v;
        bestMoves.push_back(SquareOf(sq));
      }
    }
    if (bestMoves.size() == 2) break;
  }
  std::map<int, int> chosen;
  const int runs = 200;
  for (int seed = 0; seed < runs; ++seed) {
    SolveRun run = Solve(SolveEndgame, board, side, kNoMove, 1e9, seed);
    ++chosen[run.square.column * 10 + run.square.row];
  }
  ASSERT_EQ(chosen.size(), 2u);
  for (const Square& s : bestMoves) {
    EXPECT_GT(chosen[s.column * 10 + s.row], runs / 4);
  }
}

}  // namespace
}  // namespace orv
