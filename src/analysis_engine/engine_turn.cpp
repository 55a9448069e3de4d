#include "analysis_engine/engine_turn.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/format.h"
#include "platform/search_log.h"

namespace orv::analysis_engine {
namespace {

// Kept back from the time left: for the protocol's round trips and the
// clock's granularity, a little per move still to come and a floor.
constexpr Seconds kReserveFloor = 0.2;
constexpr Seconds kReservePerMove = 0.02;
constexpr double kReserveShare = 0.03;
// The ending the exact solver usually takes over, for spreading the time:
// the moves before it share the time, the ending counts as this many moves.
constexpr int kEndingEmpties = 20;
constexpr double kEndingMoves = 2.0;
// The middle of the game gets this much more than an even share, the
// opening less.
constexpr int kMiddleFrom = 24, kMiddleTo = 46, kOpeningFrom = 52;
constexpr double kMiddleWeight = 1.4, kOpeningWeight = 0.6;
// No new iteration after this share of the move's time (the next one would
// take about as long as all before it, two or three times over); the search
// stops at `kHardFactor` times the move's time, and never after
// `kHardShare` of the time left.
constexpr double kSoftShare = 0.5;
constexpr double kHardFactor = 3.0;
constexpr double kHardShare = 0.25;
// The exact solver takes over when its longest expected solve fits into
// this share of the hard limit.
constexpr double kSolveShare = 0.5;
constexpr int kMaxHandover = 30;

// The solver's longest time at 18 empty squares and its growth per empty
// square: the slowest of ten random-play positions at 18, 20 and 22 empty
// squares on a loaded machine (0.64 s, 4.2 s, 15 s), rounded up.
constexpr int kSolveMeasuredAt = 18;
constexpr double kSolveSecondsAtMeasured = 0.7;
constexpr double kSolveGrowth = 2.4;

}  // namespace

Seconds ExpectedSolveSeconds(int empties) {
  return kSolveSecondsAtMeasured * std::pow(kSolveGrowth, empties - kSolveMeasuredAt);
}

MovePlan PlanMove(Seconds timeLeft, int empties) {
  MovePlan plan;
  const int ourMoves = (empties + 1) / 2;
  const Seconds reserve =
      kReserveFloor + kReservePerMove * ourMoves + kReserveShare * std::max(0.0, timeLeft);
  const Seconds usable = std::max(0.0, timeLeft - reserve);
  const double before = std::max(0, empties - kEndingEmpties) / 2.0;
  double share = usable / (before + kEndingMoves);
  if (empties >= kMiddleFrom && empties <= kMiddleTo) share *= kMiddleWeight;
  if (empties >= kOpeningFrom) share *= kOpeningWeight;
  plan.softSeconds = kSoftShare * share;
  plan.hardSeconds = std::min(kHardFactor * share, kHardShare * usable);
  // A search needs some time to give anything: with none left, the least.
  constexpr Seconds kLeast = 0.01;
  plan.softSeconds = std::max(plan.softSeconds, kLeast);
  plan.hardSeconds = std::max(plan.hardSeconds, kLeast);
  for (int e = kMaxHandover; e >= 0; --e) {
    if (ExpectedSolveSeconds(e) <= kSolveShare * plan.hardSeconds) {
      plan.handoverEmpties = e;
      break;
    }
  }
  return plan;
}

AnalysisEngine& SharedAnalysisEngine() {
  static AnalysisEngine engine;
  return engine;
}

void SetUpSharedAnalysisEngine(const learned::LearnedEval& eval) {
  InitAnalysisEngine(SharedAnalysisEngine(), eval);
}

SearchResult ThinkMove(const Board& board, Side side, Seconds timeLeft, bool allMoves) {
  const BitPosition p = ToBits(board, side);
  const MovePlan plan = PlanMove(timeLeft, 64 - PopCount(p.own | p.opp));
  SearchLimits limits;
  limits.softSeconds = plan.softSeconds;
  limits.hardSeconds = plan.hardSeconds;
  limits.handoverEmpties = plan.handoverEmpties;
  limits.allMoves = allMoves;
  // Measured: with ProbCut the engine won 10 of 12 games at 30 s a side
  // against itself without it (paired openings, the first fitted weights).
  limits.probcut = true;
  return SearchPosition(SharedAnalysisEngine(), p.own, p.opp, limits);
}

void AnalysisEngineTurn(const Board& board, Side side, const MoveMap& /*moveMap*/,
                        int /*emptyCount*/, Square& move, double& value, EngineContext& context) {
  const SearchResult r = ThinkMove(board, side, context.timeLeft, false);
  if (r.move != kNoSquare) move = SquareOf(r.move);
  value = TagWithDepth(ValueInDiscs(r.value), std::min(r.depth, 99));
  context.nodes = r.nodes;
  OpenSearchLog(context.searchLog);
  const std::string square = r.move == kNoSquare
                                 ? std::string("--")
                                 : std::string{static_cast<char>('a' + ColumnOf(r.move) - 1),
                                               static_cast<char>('0' + RowOf(r.move))};
  LogText(context.searchLog, "move " + square + " value " +
                                 FormatReal(ValueInDiscs(r.value), 0, 2) + " depth " +
                                 FormatInt(r.depth) + (r.exact ? " exact" : "") + " nodes " +
                                 std::to_string(r.nodes) + " time " + FormatReal(r.seconds, 0, 2));
  LogLineEnd(context.searchLog);
  CloseSearchLog(context.searchLog);
}

}  // namespace orv::analysis_engine
