#include "analysis_engine/time_plan.h"

#include <algorithm>
#include <cmath>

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

namespace {

// The largest number of empty squares from which the solver's expected
// time fits into `hard`.
int HandoverFor(Seconds hard) {
  for (int e = kMaxHandover; e >= 0; --e)
    if (ExpectedSolveSeconds(e) <= kSolveShare * hard) return e;
  return kNoHandover;
}

}  // namespace

MovePlan PlanMove(Seconds timeLeft, int empties, int movesToGo) {
  MovePlan plan;
  const int ourMoves = (empties + 1) / 2;
  const Seconds reserve =
      kReserveFloor + kReservePerMove * ourMoves + kReserveShare * std::max(0.0, timeLeft);
  const Seconds usable = std::max(0.0, timeLeft - reserve);
  const double before = std::max(0, empties - kEndingEmpties) / 2.0;
  // A clock that names its moves to go spreads the time over them, as
  // evenly as the phases allow.
  const double moves =
      movesToGo > 0 ? std::min<double>(movesToGo, before + kEndingMoves) : before + kEndingMoves;
  double share = usable / std::max(1.0, moves);
  if (empties >= kMiddleFrom && empties <= kMiddleTo) share *= kMiddleWeight;
  if (empties >= kOpeningFrom) share *= kOpeningWeight;
  plan.softSeconds = kSoftShare * share;
  plan.hardSeconds = std::min(kHardFactor * share, kHardShare * usable);
  // A search needs some time to give anything: with none left, the least.
  constexpr Seconds kLeast = 0.01;
  plan.softSeconds = std::max(plan.softSeconds, kLeast);
  plan.hardSeconds = std::max(plan.hardSeconds, kLeast);
  plan.handoverEmpties = HandoverFor(plan.hardSeconds);
  return plan;
}

MovePlan PlanFixedTime(Seconds seconds) {
  MovePlan plan;
  plan.softSeconds = kSoftShare * seconds;
  plan.hardSeconds = seconds;
  plan.handoverEmpties = HandoverFor(seconds);
  return plan;
}

MovePlan PlanTurn(const TurnLimits& limits, Side side, int empties) {
  MovePlan plan = limits.fixedSeconds > 0
                      ? PlanFixedTime(limits.fixedSeconds)
                      : PlanMove(TimeLeft(limits, side), empties, limits.movesToGo);
  if (limits.fixedDepth > 0) plan.maxDepth = limits.fixedDepth;
  return plan;
}

}  // namespace orv::analysis_engine
