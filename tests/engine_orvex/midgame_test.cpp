// The bitboard midgame search against the literal reference, field by field,
// and the search's rules that can be checked by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/board.h"
#include "engine/engine_contract.h"
#include "engine_orvex/midgame.h"
#include "engine_orvex/status_line.h"
#include "eval/eval.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/search_log.h"
#include "reference/midgame_reference.h"

namespace orv {
namespace {

bool Sanitized() { return std::getenv("ORV_SANITIZED") != nullptr; }

// 64 characters row by row from A1 to H8: X black, O white, - empty.
Board ParseBoard(const std::string& rows) {
  Board b;
  for (int i = 0; i < 64; ++i) {
    const int column = i % 8 + 1, row = i / 8 + 1;
    b.at(column, row) = rows[i] == 'X' ? kBlack : rows[i] == 'O' ? kWhite : kEmpty;
  }
  return b;
}

// A position reached by random legal moves from the start, `empties` squares left.
bool RandomPosition(std::mt19937& rng, int empties, Board& board, Side& side) {
  StandardPosition(board, side);
  while (64 - PopCount(ToBits(board, side).own | ToBits(board, side).opp) > empties) {
    BitPosition p = ToBits(board, side);
    Bits moves = LegalMoves(p.own, p.opp);
    if (!moves) {
      if (!LegalMoves(p.opp, p.own)) return false;
      side = Opponent(side);
      continue;
    }
    for (int k = static_cast<int>(rng() % PopCount(moves)); k > 0; --k) moves &= moves - 1;
    uint8_t legal;
    const Square s = SquareOf(LowestSquare(moves));
    PlayMove(board, s.column, s.row, side, board, legal);
    side = Opponent(side);
  }
  const BitPosition p = ToBits(board, side);
  return LegalMoves(p.own, p.opp) != 0;
}

struct Outcome {
  Square move;
  double value = 0;
  uint64_t nodes = 0;
  std::string bestLine;
  std::string log;
  uint64_t draws = 0;
  Seconds clockAfter = 0;
};

struct RunSetup {
  int depthCap = 15;
  Seconds budget = 1e9;
  Seconds clockStep = 0;  // manual clock advance per reading
  uint64_t seed = 1;
};

constexpr Seconds kClockStart = 5000;

Outcome RunFast(const Board& board, Side side, const RunSetup& setup) {
  UseManualClock(kClockStart, setup.clockStep);
  SeedRandom(setup.seed);
  SearchLog log;
  Seconds moveBudget = setup.budget, endgameBudget = 0;
  std::string bestLine = "stale";
  EngineContext context{log, moveBudget, endgameBudget, bestLine, setup.depthCap, 0};
  MoveMap map;
  uint8_t count;
  GenerateMoveMap(board, side, map, count);
  Outcome out;
  MidgameSearch(board, side, out.move, out.value, context);
  out.nodes = context.nodes;
  out.bestLine = bestLine;
  out.log = log.captured;
  out.draws = RandomDrawCount();
  out.clockAfter = ReadClock();
  return out;
}

Outcome RunReference(const Board& board, Side side, const RunSetup& setup) {
  UseManualClock(kClockStart, setup.clockStep);
  SeedRandom(setup.seed);
  SearchLog log;
  MoveMap map;
  uint8_t count;
  GenerateMoveMap(board, side, map, count);
  Outcome out;
  out.bestLine = "stale";
  ref::RefMidgameSearch(board, side, map, out.move, out.value, setup.budget, setup.depthCap, log,
                        out.bestLine, out.nodes);
  out.log = log.captured;
  out.draws = RandomDrawCount();
  out.clockAfter = ReadClock();
  return out;
}

void ExpectSame(const Outcome& fast, const Outcome& ref, const std::string& where) {
  EXPECT_EQ(fast.move, ref.move) << where;
  EXPECT_EQ(fast.value, ref.value) << where;
  EXPECT_EQ(fast.nodes, ref.nodes) << where;
  EXPECT_EQ(fast.bestLine, ref.bestLine) << where;
  EXPECT_EQ(fast.log, ref.log) << where;
  EXPECT_EQ(fast.draws, ref.draws) << where;
  EXPECT_EQ(fast.clockAfter, ref.clockAfter) << where << " (clock readings differ)";
}

std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(log.substr(start, end - start));
  }
  return lines;
}

// A status line's first part, read back.
struct Status {
  int depth = 0, column = 0, row = 0;
  double value = 0;
  uint64_t nodes = 0;
  int complete = 0;
  std::string tail;  // " - L", " + L" or "   L"
};

bool ParseStatus(const std::string& line, Status& s) {
  const size_t dot = line.find(".uroven ");
  if (dot == std::string::npos) return false;
  std::istringstream in(line.substr(0, dot) + " " + line.substr(dot + 8));
  double elapsed;
  in >> s.depth >> s.column >> s.row >> s.value >> s.nodes >> elapsed >> s.complete;
  if (!in) return false;
  const size_t flagEnd = static_cast<size_t>(in.tellg());
  s.tail = line.substr(dot + 8).substr(flagEnd - (dot + 1));
  return true;
}

// The shape the driver's lines must have whatever the position: one or two
// status lines per iteration (a failed search and its re-search at the same
// depth), the result line, an empty line.
void ExpectLogShape(const std::string& log, const std::string& where) {
  const std::vector<std::string> lines = Lines(log);
  ASSERT_GE(lines.size(), 2u) << where;
  EXPECT_EQ(lines.back(), "") << where;
  EXPECT_EQ(lines[lines.size() - 2].rfind("Vysledny tah : ", 0), 0u) << where;
  int expectedDepth = 1;
  for (size_t i = 0; i + 2 < lines.size(); ++i) {
    Status s;
    ASSERT_TRUE(ParseStatus(lines[i], s)) << where << ": " << lines[i];
    EXPECT_EQ(s.depth, expectedDepth) << where << ": " << lines[i];
    const std::string mark = s.tail.substr(0, 3);
    if (mark == " - " || mark == " + ") {
      EXPECT_EQ(s.complete, 1) << where << ": a failed search is re-searched only when complete";
      ASSERT_LT(i + 3, lines.size()) << where;
      Status next;
      ASSERT_TRUE(ParseStatus(lines[i + 1], next)) << where;
      EXPECT_EQ(next.depth, s.depth) << where;
      EXPECT_EQ(next.tail.substr(0, 3), "   ") << where;
      ++i;
    } else {
      EXPECT_EQ(mark, "   ") << where << ": " << lines[i];
    }
    ++expectedDepth;
  }
}

class MidgameTest : public ::testing::Test {
 protected:
  void TearDown() override { UseSystemClock(); }
};

// The fast search builds exactly the reference's tree: same moves, values,
// node counts, random draws, clock readings and log text, on random positions
// with 20 to 50 empty squares and depth caps 1..5.
TEST_F(MidgameTest, SameSearchAsReferenceOnRandomPositions) {
  std::mt19937 rng(20010119);
  const int positions = Sanitized() ? 40 : 150;
  int failLow = 0, failHigh = 0;
  for (int i = 0; i < positions; ++i) {
    Board board;
    Side side;
    if (!RandomPosition(rng, 20 + static_cast<int>(rng() % 31), board, side)) continue;
    RunSetup setup;
    setup.depthCap = 1 + i % 5;
    setup.seed = 1000 + i;
    const Outcome fast = RunFast(board, side, setup);
    const Outcome ref = RunReference(board, side, setup);
    const std::string where = "position " + std::to_string(i);
    ExpectSame(fast, ref, where);
    ExpectLogShape(fast.log, where);
    if (fast.log.find(" - ") != std::string::npos) ++failLow;
    if (fast.log.find(" + ") != std::string::npos) ++failHigh;
  }
  // The fixture must reach both re-search paths of the driver.
  EXPECT_GT(failLow, 0);
  EXPECT_GT(failHigh, 0);
}

// The same with 9 to 11 empty squares searched to the end of the game, where
// leaves on full boards, finished games and passes are common.
TEST_F(MidgameTest, SameSearchAsReferenceToTheEndOfTheGame) {
  std::mt19937 rng(1901);
  const int positions = Sanitized() ? 5 : 16;
  int linesWithPass = 0;
  for (int i = 0; i < positions; ++i) {
    Board board;
    Side side;
    if (!RandomPosition(rng, 9 + static_cast<int>(rng() % 3), board, side)) continue;
    RunSetup setup;
    setup.seed = 500 + i;
    const Outcome fast = RunFast(board, side, setup);
    const Outcome ref = RunReference(board, side, setup);
    const std::string where = "position " + std::to_string(i);
    ExpectSame(fast, ref, where);
    ExpectLogShape(fast.log, where);
    if (fast.log.find("--") != std::string::npos) ++linesWithPass;
  }
  EXPECT_GT(linesWithPass, 0);
}

// With a clock that advances at every reading, iterations are cut short at
// every kind of node; the abandoned iterations keep exactly what the
// reference keeps. Among the runs there must be ones where the root finds the
// budget spent, and ones where a root move completed before the cut becomes
// the result.
TEST_F(MidgameTest, SameAbortBehaviourAsReference) {
  std::mt19937 rng(7041);
  const int positions = Sanitized() ? 30 : 80;
  int rootSpent = 0, partialAccepted = 0;
  for (int i = 0; i < positions; ++i) {
    Board board;
    Side side;
    if (!RandomPosition(rng, 24 + static_cast<int>(rng() % 24), board, side)) continue;
    RunSetup setup;
    setup.depthCap = 7;
    setup.clockStep = 0.01;
    setup.budget = 0.05 * (1 + static_cast<int>(rng() % 16));
    setup.seed = 77 + i;
    const Outcome fast = RunFast(board, side, setup);
    const Outcome ref = RunReference(board, side, setup);
    const std::string where = "position " + std::to_string(i);
    ExpectSame(fast, ref, where);
    ExpectLogShape(fast.log, where);

    const std::vector<std::string> lines = Lines(fast.log);
    Status last, previous;
    if (lines.size() < 4 || !ParseStatus(lines[lines.size() - 3], last) ||
        !ParseStatus(lines[lines.size() - 4], previous) || last.complete != 0) {
      continue;
    }
    if (last.nodes == previous.nodes + 1 && last.tail == "   " &&
        previous.depth == last.depth - 1) {
      // Root gave up at its own time check: previous move and value again.
      ++rootSpent;
      EXPECT_EQ(last.column, previous.column) << where;
      EXPECT_EQ(last.row, previous.row) << where;
      EXPECT_EQ(last.value, previous.value) << where;
    } else if (last.value > -9999 && (last.column != previous.column || last.row != previous.row) &&
               fast.move ==
                   Square{static_cast<uint8_t>(last.column), static_cast<uint8_t>(last.row)}) {
      ++partialAccepted;
    }
  }
  EXPECT_GT(rootSpent, 0);
  EXPECT_GT(partialAccepted, 0);
}

// A budget already spent when the depth-4 root checks the clock: the status
// line repeats iteration 3's move and value with the flag 0 and nothing after
// the three blanks; the result is iteration 3's, tagged with depth 4.
TEST_F(MidgameTest, RootFindingBudgetSpentKeepsPreviousResult) {
  std::mt19937 rng(99);
  Board board;
  Side side;
  ASSERT_TRUE(RandomPosition(rng, 36, board, side));
  RunSetup setup;
  setup.budget = -1;  // still clock: 0 elapsed is already more than the budget
  const Outcome out = RunFast(board, side, setup);
  RunSetup three;
  three.depthCap = 3;
  const Outcome upTo3 = RunFast(board, side, three);

  const std::vector<std::string> lines = Lines(out.log);
  Status s3, s4;
  ASSERT_GE(lines.size(), 3u);
  ASSERT_TRUE(ParseStatus(lines[lines.size() - 3], s4));
  ASSERT_TRUE(ParseStatus(lines[lines.size() - 4], s3));
  EXPECT_EQ(s4.depth, 4);
  EXPECT_EQ(s4.complete, 0);
  EXPECT_EQ(s4.tail, "   ");
  EXPECT_EQ(s4.nodes, s3.nodes + 1);
  EXPECT_EQ(out.nodes, upTo3.nodes + 1);
  // Only the depth, the node count and the flag change against iteration 3.
  EXPECT_EQ(lines[lines.size() - 3],
            StatusLinePart(4, Square{static_cast<uint8_t>(s3.column), static_cast<uint8_t>(s3.row)},
                           s3.value, s3.nodes + 1, 0.0, 0) +
                "   ");
  EXPECT_EQ(out.move, upTo3.move);
  EXPECT_EQ(out.bestLine, upTo3.bestLine);
  // Same untagged value, tagged with 4 instead of 3.
  EXPECT_NEAR(std::fabs(out.value) - std::fabs(upTo3.value), 0.000001, 1e-9);
}

// The iterations stop at the number of empty squares, and at 15: a real
// position with 9 empty squares, and a finished game with 40 (24 white
// discs, no move for either side), whose every iteration is one node.
TEST_F(MidgameTest, IterationsStopAtEmptiesAndFifteen) {
  std::mt19937 rng(5);
  Board nine;
  Side nineSide;
  while (!RandomPosition(rng, 9, nine, nineSide)) {
  }
  Board finished;
  for (int i = 0; i < 24; ++i) finished.cells[i] = kWhite;
  struct Case {
    Board board;
    Side side;
    int expectedDepth;
  } cases[] = {{nine, nineSide, 9}, {finished, kBlack, 15}};
  for (const Case& c : cases) {
    const Outcome out = RunFast(c.board, c.side, RunSetup{});
    const std::vector<std::string> lines = Lines(out.log);
    Status last;
    ASSERT_TRUE(ParseStatus(lines[lines.size() - 3], last));
    EXPECT_EQ(last.depth, c.expectedDepth);
    EXPECT_EQ(std::llround(std::fabs(out.value) * 1e6) % 100, c.expectedDepth);
  }
  const Outcome out = RunFast(finished, kBlack, RunSetup{});
  EXPECT_EQ(out.nodes, 15u);
  EXPECT_EQ(Lines(out.log)[14], StatusLinePart(15, kNoMove, -6400, 15, 0, 1) + "   ");
  EXPECT_EQ(Lines(out.log)[15], "Vysledny tah : 0 0 -6400.000015 ");
}

// A leaf on a full board is 100 x the final score: 40 to 24 is 1600 (the
// evaluation would give 1450).
TEST_F(MidgameTest, FullBoardLeafIsHundredTimesFinalScore) {
  // H8 empty; black's H8 flips G8 only; 38 black and 25 white before it.
  Board board;
  int black = 0;
  for (int i = 0; i < 64; ++i) board.cells[i] = kWhite;
  board.at(8, 8) = kEmpty;
  board.at(6, 8) = board.at(8, 7) = board.at(7, 7) = kBlack;
  for (int column = 1; column <= 8 && black < 35; ++column) {
    for (int row = 1; row <= 6 && black < 35; ++row) {
      board.at(column, row) = kBlack;
      ++black;
    }
  }
  StabilityFeatures before;
  CountDiscs(board, before);
  ASSERT_EQ(before.black.Discs, 38);
  ASSERT_EQ(before.white.Discs, 25);
  const Outcome out = RunFast(board, kBlack, RunSetup{});
  EXPECT_EQ(out.move, (Square{8, 8}));
  EXPECT_EQ(out.value, 1600.000001);
  EXPECT_EQ(out.bestLine, "H8");
  EXPECT_NE(out.log.find("Vysledny tah : 8 8 1600.000001 H8\r\n\r\n"), std::string::npos);
}

// A leaf where one side holds more than 32 stable discs is worth 100 x its
// evaluation: black owns columns A..D and E1, white E4 and H8.
TEST_F(MidgameTest, MoreThan32StableDiscsScaleTheEvaluation) {
  Board board = ParseBoard(
      "XXXXX---"
      "XXXX----"
      "XXXX----"
      "XXXXO---"
      "XXXX----"
      "XXXX----"
      "XXXX----"
      "XXXX---O");
  const BitPosition p = ToBits(board, kBlack);
  double bestLeaf = -1e9;
  for (Bits m = LegalMoves(p.own, p.opp); m; m &= m - 1) {
    const int sq = LowestSquare(m);
    const Bits f = Flips(p.own, p.opp, sq);
    const Bits own = p.own | f | SquareBit(sq), opp = p.opp & ~f;
    const StabilityFeatures features = ComputeStability(own, opp);
    ASSERT_GT(features.black.Level5, 32);
    bestLeaf = std::max(bestLeaf, Evaluate(own, opp, features, kBlack));
  }
  RunSetup setup;
  setup.depthCap = 1;
  const Outcome out = RunFast(board, kBlack, setup);
  EXPECT_EQ(out.value, TagWithDepth(100 * bestLeaf, 1));
}

// White's only move A4 leaves black without a move while white still has
// one: at depth 2 the line is A4, "--", white's next move, and the pass node
// searches at the same depth (each depth-2 root search: root, pass node, white).
TEST_F(MidgameTest, PassWritesDashesAndUsesNoPly) {
  const Board board =
      ParseBoard("-X-O----X-X------X-X------XXX------XXX-----XXXX----XX-------X---");
  RunSetup setup;
  setup.depthCap = 2;
  const Outcome out = RunFast(board, kWhite, setup);
  ASSERT_EQ(out.bestLine.size(), 6u) << out.bestLine;
  EXPECT_EQ(out.bestLine.substr(0, 4), "A4--");
  int depth2Searches = 0;
  for (const std::string& line : Lines(out.log)) depth2Searches += line.rfind("2.uroven", 0) == 0;
  EXPECT_EQ(out.nodes, 1u + 3u * depth2Searches);
  EXPECT_EQ(out.move, (Square{1, 4}));
  ExpectSame(out, RunReference(board, kWhite, setup), "pass position");
}

// From the start the four moves of black are equal: each is chosen with
// probability one quarter, with three draws (Random(2), Random(3), Random(4)).
TEST_F(MidgameTest, EqualMovesAreDrawnUniformly) {
  Board board;
  Side side;
  StandardPosition(board, side);
  RunSetup setup;
  setup.depthCap = 1;
  std::map<int, int> chosen;
  const int runs = 800;
  for (int i = 0; i < runs; ++i) {
    setup.seed = 31 + i;
    const Outcome out = RunFast(board, side, setup);
    EXPECT_EQ(out.draws, 3u);
    ++chosen[Offset(out.move.column, out.move.row)];
  }
  ASSERT_EQ(chosen.size(), 4u);
  for (const auto& [square, count] : chosen) {
    EXPECT_GT(count, runs / 4 - 70) << square;
    EXPECT_LT(count, runs / 4 + 70) << square;
  }
}

}  // namespace
}  // namespace orv
