#include "engine_orvex/endgame.h"

#include <cmath>
#include <string>

#include "engine_orvex/status_line.h"
#include "eval/eval.h"
#include "platform/cpu.h"
#include "platform/format.h"
#include "platform/random.h"
#include "platform/search_log.h"

namespace orv {
namespace {

// ---- What the nodes need -----------------------------------------------------

// The rows crossed by the rising and the falling diagonal through each square,
// one bit per row: the squares of a diagonal gathered by adding up its columns
// (see LastFlipCounts) land on these bits.
struct DiagonalRows {
  uint8_t rising[64];
  uint8_t falling[64];
};

constexpr DiagonalRows MakeDiagonalRows() {
  DiagonalRows t{};
  for (int sq = 0; sq < 64; ++sq) {
    const int c = sq / 8, r = sq % 8;
    for (int k = 0; k < 64; ++k) {
      if (k / 8 - k % 8 == c - r) t.rising[sq] |= static_cast<uint8_t>(1 << (k % 8));
      if (k / 8 + k % 8 == c + r) t.falling[sq] |= static_cast<uint8_t>(1 << (k % 8));
    }
  }
  return t;
}
constexpr DiagonalRows kDiagonalRows = MakeDiagonalRows();

// The value of a position for the side that has just made a move at the last
// ply: the final score on a full board, otherwise the bare disc difference.
inline double LeafValue(Bits mover, Bits other) {
  const int x = PopCount(mover), y = PopCount(other);
  if (x + y == 64) return 100.0 * FinalScore(static_cast<int16_t>(x), static_cast<int16_t>(y));
  return x - y;
}

// The search of the SolveEndgame call in progress: its node count, start and
// time limit.
struct Solver {
  uint64_t nodes;
  Seconds startTime;
  Seconds limit;
};

// One node; returns the completion flag (see Node in the nodes' file).
using NodeFn = bool (*)(Bits, Bits, int, double, double, int, int&, double&);

// The solver's one namespace-level object, kept there for speed: the nodes
// reach the search in progress at a fixed place instead of through a pointer
// argument. SolveEndgame sets `search` up at its start and reads the count
// back; only the nodes write it in between (so the solver is not reentrant).
// `node` is the build of the nodes in use, picked at the first search.
struct EndgameState {
  Solver search{};
  NodeFn node = nullptr;
};
EndgameState endgameState;

// The search nodes are built twice: for the baseline instruction set, and for
// processors with AVX2, BMI2 and LZCNT, where lines are gathered and scattered
// by single instructions. The better one is picked once at start.
namespace portable {
#define ORV_ENDGAME_BMI2 0
#include "engine_orvex/endgame_nodes.inc"
#undef ORV_ENDGAME_BMI2
}  // namespace portable

#if ORV_V3_BUILD
ORV_V3_BEGIN
namespace v3 {
#define ORV_ENDGAME_BMI2 1
#include "engine_orvex/endgame_nodes.inc"
#undef ORV_ENDGAME_BMI2
}  // namespace v3
ORV_V3_END
#endif

NodeFn PickNode() {
#if ORV_V3_BUILD
  if (CpuHasX86_64V3()) return v3::Node;
#endif
  return portable::Node;
}

// One pass of the solver over the position (own, opp) within [alpha, beta]:
// `best` in: a square to try first when both coordinates are > 0, out: the
// best square; `bestValue` the fail-soft value; `complete` 0 when the pass ran
// out of time (see Node).
void RunPass(Bits own, Bits opp, int depth, double alpha, double beta, Square& best,
             double& bestValue, uint8_t& complete) {
  const bool hinted = best.column > 0 && best.row > 0 && best.column <= 8 && best.row <= 8;
  const int hint = hinted ? Offset(best.column, best.row) : -1;
  int bestOffset = hint;
  complete = endgameState.node(own, opp, depth, alpha, beta, hint, bestOffset, bestValue) ? 1 : 0;
  if (bestOffset != hint) best = SquareOf(bestOffset);
}

}  // namespace

void UseBaselineEndgameNodes(bool baseline) {
  endgameState.node = baseline ? portable::Node : PickNode();
}

void SolveEndgame(const Board& board, Side side, Square& square, double& value, uint8_t& complete,
                  EngineContext& context) {
  Square hint = square;
  square = kNoMove;
  if (!endgameState.node) endgameState.node = PickNode();
  Solver& search = endgameState.search;
  search = Solver{0, ReadClock(), context.endgameBudget};
  complete = 1;
  value = 0;
  double passResult = kNoValue;

  const BitPosition p = ToBits(board, side);
  const int depth = 64 - PopCount(p.own | p.opp);
  const Seconds limit = search.limit;
  SearchLog& log = context.searchLog;

  OpenSearchLog(log);
  LogText(log, "Zavolana procedura koncovka s hloubkou " + FormatInt(depth) + " a casem " +
                   FormatReal(limit, 6, 2));
  LogLineEnd(log);

  auto runPass = [&](double lower, double upper) {
    RunPass(p.own, p.opp, depth, lower, upper, hint, passResult, complete);
  };
  auto accept = [&] {
    square = hint;
    value = passResult;
  };
  auto writeStatus = [&] {
    LogText(log, StatusLinePart(depth, hint, passResult, search.nodes,
                                ReadClock() - search.startTime, complete));
  };

  // Does the side win? 100 lies between a draw and the smallest win.
  double lower = 100.0, upper = 100.0;
  runPass(lower, upper);

  if (passResult > kResultFloor && passResult >= lower) {  // a win: find its size
    accept();
    lower = passResult;
    upper = kOpenBound;
    writeStatus();
    runPass(lower, upper);
    if (passResult > kResultFloor && passResult > lower) {
      LogText(log, " + ");
      LogLineEnd(log);
      accept();
    } else {
      LogLineEnd(log);
    }
  }
  writeStatus();
  if (passResult < lower && complete == 1) {  // a loss or a draw: find its size
    upper = passResult;
    lower = -kOpenBound;
    LogText(log, " - ");
    LogLineEnd(log);
    runPass(lower, upper);
    if (passResult > kResultFloor) accept();
    writeStatus();
  }
  if (passResult > upper && complete == 1) {  // the exact pass rose above its window
    lower = passResult;
    upper = kOpenBound;
    LogText(log, " + ");
    LogLineEnd(log);
    runPass(lower, upper);
    if (passResult > kResultFloor) accept();
    writeStatus();
  }
  LogLineEnd(log);

  value = TagWithDepth(value, depth);
  LogText(log, "Vysledny tah : " + FormatInt(square.column) + " " + FormatInt(square.row) + " " +
                   FormatReal(value, 10, 6));
  LogLineEnd(log);
  LogLineEnd(log);
  CloseSearchLog(log);
  context.nodes = search.nodes;
}

int SolveEndgameExactly(const Board& board, Side side, Square& square, uint64_t& nodes) {
  SearchLog log;
  Seconds moveBudget = 0, endgameBudget = 1e9;  // no solve takes that long
  std::string bestLine;
  EngineContext context{log, moveBudget, endgameBudget, bestLine};
  double value = 0;
  uint8_t complete = 0;
  square = kNoMove;
  SolveEndgame(board, side, square, value, complete, context);
  nodes += context.nodes;
  return static_cast<int>(std::lround(value / 100.0));
}

}  // namespace orv
