#include "engine_orvex/midgame.h"

#include <algorithm>
#include <cstring>

#include "engine_orvex/status_line.h"
#include "eval/eval.h"
#include "platform/format.h"
#include "platform/random.h"
#include "platform/search_log.h"

namespace orv {
namespace {

constexpr Bits kFullBoard = ~Bits{0};

// line := first + child, the way the node records a new best move.
inline void SetLine(PrincipalLine& line, uint8_t first, const PrincipalLine& child) {
  const int n = std::min<int>(child.length, kMaxLineTokens - 1);
  line.tokens[0] = first;
  std::memcpy(line.tokens + 1, child.tokens, static_cast<size_t>(n));
  line.length = static_cast<uint8_t>(n + 1);
}

// The position after `side` plays `offset`, still seen from `side`. A square
// that encloses nothing (or is occupied) leaves the position unchanged, as
// playing an illegal square on a copy of the board does.
inline void PlayBits(Bits own, Bits opp, int offset, Bits& newOwn, Bits& newOpp) {
  const Bits bit = SquareBit(offset);
  const Bits flips = ((own | opp) & bit) ? 0 : Flips(own, opp, offset);
  if (!flips) {
    newOwn = own;
    newOpp = opp;
    return;
  }
  newOwn = own | bit | flips;
  newOpp = opp & ~flips;
}

// The value of the position after a move of `side` at the last ply: a full
// board is the final score, otherwise the evaluation, a hundredfold when
// either side holds more than 32 stable discs.
inline double LeafValue(Bits own, Bits opp, Side side) {
  if ((own | opp) == kFullBoard) {
    return 100.0 * FinalScoreOfDiscs(own, opp);
  }
  const bool black = side == kBlack;
  const StabilityFeatures f = ComputeStability(black ? own : opp, black ? opp : own);
  double v = Evaluate(own, opp, f, side);
  if (f.black.Level5 > 32 || f.white.Level5 > 32) v = 100.0 * v;
  return v;
}

}  // namespace

std::string LineText(const PrincipalLine& line) {
  std::string text;
  for (int i = 0; i < line.length; ++i) {
    const uint8_t t = line.tokens[i];
    text += t == kPassToken ? std::string("--") : SquareName(SquareOf(t));
  }
  if (text.size() > 255) text.resize(255);
  return text;
}

void SearchNode(MidgameNodeState& state, Bits own, Bits opp, Side side, int depth, double alpha,
                double beta, int& best, double& bestValue, PrincipalLine& line) {
  line.length = 0;
  ++state.nodes;
  state.complete = 1;
  // The clock is read only with four or more plies to go.
  if (depth >= 4 && ReadClock() - state.startTime > state.limit) {
    state.complete = 0;
    return;
  }
  const Side o = Opponent(side);
  int tried = 0;
  double a = alpha - kWindowStep;
  bestValue = kNoValue;
  uint32_t equalCount = 1;
  const int hint = best;
  PrincipalLine childLine;
  childLine.length = 0;

  // The value of the move to (newOwn, newOpp) as seen by `side`; false when
  // the budget ran out below.
  auto valueOf = [&](Bits newOwn, Bits newOpp, double& v) {
    if (depth > 1) {
      int childBest = -1;
      double childValue;
      SearchNode(state, newOpp, newOwn, o, depth - 1, -beta, -a, childBest, childValue, childLine);
      if (!state.complete) return false;
      v = -childValue;
    } else {
      childLine.length = 0;
      v = LeafValue(newOwn, newOpp, side);
    }
    return true;
  };

  if (hint >= 0) {
    tried = 1;
    Bits newOwn, newOpp;
    PlayBits(own, opp, hint, newOwn, newOpp);
    double v;
    if (!valueOf(newOwn, newOpp, v)) return;
    if (v > bestValue) {
      bestValue = v;
      SetLine(line, static_cast<uint8_t>(hint), childLine);
    }
    if (v > a) a = v;
    if (bestValue > beta) return;
  }

  // Ascending bit order is the scan column by column, rows 1..8.
  Bits moves = LegalMoves(own, opp);
  if (hint >= 0) moves &= ~SquareBit(hint);
  while (moves) {
    const int sq = LowestSquare(moves);
    moves &= moves - 1;
    const Bits bit = SquareBit(sq);
    const Bits flips = Flips(own, opp, sq);
    ++tried;
    double v;
    if (!valueOf(own | bit | flips, opp & ~flips, v)) return;
    if (v > bestValue + kValueTolerance) {
      bestValue = v;
      best = sq;
      equalCount = 1;
      SetLine(line, static_cast<uint8_t>(sq), childLine);
    } else if (v > bestValue - kValueTolerance) {
      ++equalCount;
      if (Random(equalCount) == 0) {
        bestValue = v;
        best = sq;
        SetLine(line, static_cast<uint8_t>(sq), childLine);
      }
    }
    if (v > a) a = v;
    if (bestValue > beta) return;
  }
  if (tried > 0) return;

  if (LegalMoves(opp, own)) {
    // A pass: the opponent moves on the same board, and no ply is used up.
    int childBest = -1;
    double childValue;
    SearchNode(state, opp, own, o, depth, -beta, -a, childBest, childValue, childLine);
    SetLine(line, kPassToken, childLine);
    if (!state.complete) return;
    bestValue = -childValue;
    return;
  }
  // Neither side can move: the game is over.
  bestValue = 100.0 * FinalScoreOfDiscs(own, opp);
}

void MidgameSearch(const Board& board, Side side, Square& move, double& value,
                   EngineContext& context) {
  MidgameNodeState state;
  state.nodes = 0;
  move = kNoMove;
  state.startTime = ReadClock();
  int depth = 0;
  state.complete = 1;
  value = 0;
  double lower = -kOpenBound;
  double upper = kOpenBound;
  const BitPosition root = ToBits(board, side);
  const int empties = 64 - PopCount(root.own | root.opp);
  const int maxDepth = std::min({15, empties, context.depthCap});
  state.limit = context.moveBudget;

  SearchLog& log = context.searchLog;
  OpenSearchLog(log);
  context.bestLine.clear();

  auto offsetOf = [](Square s) { return s.column > 0 && s.row > 0 ? Offset(s.column, s.row) : -1; };
  auto squareOf = [](int offset) { return offset >= 0 ? SquareOf(offset) : kNoMove; };

  Square s = kNoMove;
  double v = kNoValue;  // one variable for the whole call, never reset between root searches
  PrincipalLine rootLine;
  rootLine.length = 0;
  auto rootSearch = [&]() {
    int best = offsetOf(s);
    SearchNode(state, root.own, root.opp, side, depth, lower, upper, best, v, rootLine);
    s = squareOf(best);
  };
  auto accept = [&]() {
    move = s;
    value = v;
    if (rootLine.length > 0) context.bestLine = LineText(rootLine);
  };
  auto statusPart = [&]() {
    LogText(log, StatusLinePart(depth, s, v, state.nodes, ReadClock() - state.startTime,
                                state.complete));
  };

  while (state.complete == 1 && depth < maxDepth) {
    ++depth;
    s = move;
    rootLine.length = 0;
    rootSearch();
    if (v > kResultFloor && v >= lower) accept();
    statusPart();
    if (v < lower && state.complete == 1) {
      // Fail low: search again below the window from the accepted move.
      upper = v;
      lower = -kOpenBound;
      LogText(log, " - " + LineText(rootLine));
      LogLineEnd(log);
      s = move;
      rootLine.length = 0;
      rootSearch();
      statusPart();
      LogText(log, "   " + LineText(rootLine));
      if (state.complete == 1) accept();
    } else if (v > upper && state.complete == 1) {
      // Fail high: search again above the window, the new best move first.
      lower = v;
      upper = kOpenBound;
      LogText(log, " + " + LineText(rootLine));
      LogLineEnd(log);
      rootLine.length = 0;
      rootSearch();
      if (v > kResultFloor) accept();
      statusPart();
      LogText(log, "   " + LineText(rootLine));
    } else {
      LogText(log, "   " + LineText(rootLine));
    }
    LogLineEnd(log);
    lower = v - 0.1;
    upper = v + 0.1;
  }

  value = TagWithDepth(value, depth);
  LogText(log, "Vysledny tah : " + FormatInt(move.column) + " " + FormatInt(move.row) + " " +
                   FormatReal(value, 10, 6) + " " + context.bestLine);
  LogLineEnd(log);
  LogLineEnd(log);
  CloseSearchLog(log);
  context.nodes = state.nodes;
}

}  // namespace orv
