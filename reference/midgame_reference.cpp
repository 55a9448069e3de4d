/*
 * Finds a move by iterative deepening over a negamax search with alpha-beta windows, on plain
 * board copies. RefMidgameSearch runs one depth after another in a narrow window around the last
 * value, and searches a depth again when its value falls outside. RefSearchNode tries the hinted
 * square first, then the others, and recurses through MoveValue, which negates the child's value
 * or scores a leaf. One RefMidgameDriver carries the start time, node count and scratch map
 * through the recursion, and a zero in complete unwinds it when time is up.
 */
#include "reference/midgame_reference.h"

#include <cmath>

#include "platform/format.h"
#include "platform/random.h"
#include "reference/board_reference.h"
#include "reference/eval_reference.h"

namespace orv::ref {

namespace {

// Columns become letters and rows digits, both counted from 1: column 3, row 5 gives C5.
std::string SquareText(int column, int row) {
  std::string t;
  t += static_cast<char>('A' + column - 1);
  t += static_cast<char>('0' + row);
  return t;
}

// Keeps the first 255 characters, so an overlong line loses its deepest moves.
std::string Cut(std::string s) {
  if (s.size() > 255) s.resize(255);
  return s;
}

const SideFeatures& Half(const StabilityFeatures& f, Side s) { return s == 1 ? f.black : f.white; }

// Step 7: the value of the move that led to `b`, for `side` who made it.
// Returns false when the child search ran out of time.
bool MoveValue(RefMidgameDriver& driver, const Board& b, Side side, int depth, double beta,
               double a, uint8_t& complete, Seconds limit, double& v, std::string& childLine) {
  const Side o = static_cast<Side>(3 - side);
  if (depth > 1) {
    Square childBest{0, 0};
    double childValue;
    childLine = "";
    // The child gets the window negated and swapped. It may leave childValue unset when time runs
    // out, so complete is tested before the value is read.
    RefSearchNode(driver, b, o, depth - 1, -beta, -a, childBest, childValue, complete, limit,
                  childLine);
    if (complete == 0) return false;
    v = -childValue;
    return true;
  }
  childLine = "";
  StabilityFeatures f = RefComputeStability(b);
  // A full board skips the evaluation and takes the same scale, 100 times the final score, as a
  // game that ends in RefSearchNode.
  if (Half(f, side).Discs + Half(f, o).Discs == 64) {
    v = 100 * RefFinalScore(Half(f, side).Discs, Half(f, o).Discs);
  } else {
    v = RefEvaluate(b, f, side);
    if (Half(f, side).Level5 > 32 || Half(f, o).Level5 > 32) v = 100 * v;
  }
  return true;
}

// Writes only the front of a log line; the caller adds the marker, the moves and the line end.
void WriteStatusPart(SearchLog& log, int depth, Square s, double v, uint64_t nodes, Seconds elapsed,
                     uint8_t complete) {
  LogText(log, FormatInt(depth));
  LogText(log, ".uroven ");
  LogText(log, FormatInt(s.column));
  LogText(log, " ");
  LogText(log, FormatInt(s.row));
  LogText(log, " ");
  LogText(log, FormatReal(v, 10, 3));
  LogText(log, " ");
  LogText(log, FormatInt(static_cast<long long>(nodes), 6));
  LogText(log, " ");
  LogText(log, FormatReal(elapsed, 10, 2));
  LogText(log, " ");
  LogText(log, FormatInt(complete));
}

}  // namespace

void RefSearchNode(RefMidgameDriver& driver, Board board, Side side, int depth, double alpha,
                   double beta, Square& best, double& bestValue, uint8_t& complete, Seconds limit,
                   std::string& line) {
  // 1.
  line = "";
  driver.nodes = driver.nodes + 1;
  complete = 1;
  // 2.
  if (depth >= 4) {
    // Only nodes of depth 4 or more read the clock, so iterations 1 to 3 always finish. This
    // return leaves bestValue as the caller had it.
    if (ReadClock() - driver.startTime > limit) {
      complete = 0;
      return;
    }
  }
  // 3.
  const Side o = static_cast<Side>(3 - side);
  int tried = 0;
  // Until a move raises this bound, a reply refutes a move only when it holds it more than 0.0001
  // below alpha.
  double a = alpha - 0.0001;
  // Stands for "no move scored yet"; the driver tests for it with v > -9999.
  bestValue = -10000;
  int equalCount = 1;
  // The loop below overwrites best, so the hint is copied to keep its square from being searched
  // twice.
  const Square hint = best;
  std::string childLine;
  // 4.
  if (hint.column > 0 && hint.row > 0) {
    tried = 1;
    Board b;
    uint8_t legal;
    RefPlayMove(board, hint.column, hint.row, side, b, legal);
    double v;
    if (!MoveValue(driver, b, side, depth, beta, a, complete, limit, v, childLine)) return;
    if (v > bestValue) {
      bestValue = v;
      line = Cut(SquareText(hint.column, hint.row) + childLine);
    }
    if (v > a) a = v;
    if (bestValue > beta) return;
  }
  // 5.
  MoveMap ownMap;
  uint8_t ownCount, oppCount;
  // ownMap is local because the children scan their own positions while this loop still reads it;
  // driver.scratch is shared by all nodes.
  RefScanMoveMaps(board, side, ownMap, ownCount, driver.scratch, oppCount);
  for (int column = 1; column <= 8; ++column) {
    for (int row = 1; row <= 8; ++row) {
      if (column == hint.column && row == hint.row) continue;
      if (ownMap.at(column, row) != 1) continue;
      Board b;
      uint8_t legal;
      RefPlayMove(board, column, row, side, b, legal);
      if (legal == 0) continue;
      tried = tried + 1;
      double v;
      // On a time-out best, bestValue and line keep what the moves searched so far gave, and the
      // driver may still use it.
      if (!MoveValue(driver, b, side, depth, beta, a, complete, limit, v, childLine)) return;
      // Values within 0.00001 count as equal: against a best of 1.0, 1.000005 is a tie and 1.00002
      // is better.
      if (v > bestValue + 0.00001) {
        bestValue = v;
        best = Square{static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
        equalCount = 1;
        line = Cut(SquareText(column, row) + childLine);
      } else if (v > bestValue - 0.00001) {
        equalCount = equalCount + 1;
        // The k-th equal move replaces the best when Random(k) gives 0; with uniform numbers each
        // of k ties is kept with chance 1/k.
        if (Random(static_cast<uint32_t>(equalCount)) == 0) {
          bestValue = v;
          best = Square{static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
          line = Cut(SquareText(column, row) + childLine);
        }
      }
      if (v > a) a = v;
      if (bestValue > beta) return;
    }
  }
  // 6.
  if (tried > 0) return;
  MoveMap oMap, sMap;
  uint8_t oCount, sCount;
  RefScanMoveMaps(board, o, oMap, oCount, sMap, sCount);
  if (oCount > 0) {
    Square childBest{0, 0};
    double childValue;
    childLine = "";
    // A pass costs no depth: the opponent searches the same board at the same depth, and "--"
    // marks it in the line.
    RefSearchNode(driver, board, o, depth, -beta, -a, childBest, childValue, complete, limit,
                  childLine);
    line = Cut("--" + childLine);
    if (complete == 0) return;
    bestValue = -childValue;
    return;
  }
  StabilityFeatures f = RefComputeStability(board);
  bestValue = 100 * RefFinalScore(Half(f, side).Discs, Half(f, o).Discs);
}

void RefMidgameSearch(const Board& board, Side side, const MoveMap& moveMap, Square& move,
                      double& value, Seconds moveBudget, int depthCap, SearchLog& log,
                      std::string& bestLine, uint64_t& nodes) {
  RefMidgameDriver driver;
  driver.scratch = moveMap;
  // 1.
  driver.nodes = 0;
  move = Square{0, 0};
  driver.startTime = ReadClock();
  int depth = 0;
  uint8_t complete = 1;
  value = 0;
  double lower = -10000;
  double upper = 10000;
  int e = 0;
  for (int i = 0; i < 64; ++i) {
    if (board.cells[i] == 0) e = e + 1;
  }
  // 2.
  OpenSearchLog(log);
  bestLine = "";
  // 3.
  double v = -10000;
  Square s{0, 0};
  std::string L;
  // Depth never exceeds the number of empty squares, so a full board skips the loop and returns
  // move 0, 0.
  while (complete == 1 && depth < e && depth < 15 && depth < depthCap) {
    depth = depth + 1;
    s = move;
    L = "";
    RefSearchNode(driver, board, side, depth, lower, upper, s, v, complete, moveBudget, L);
    // A value below the window is only an upper bound, so its move is not taken. An unfinished
    // iteration still counts if it reached lower.
    if (v > -9999 && v >= lower) {
      move = s;
      value = v;
      if (!L.empty()) bestLine = L;
    }
    WriteStatusPart(log, depth, s, v, driver.nodes, ReadClock() - driver.startTime, complete);
    // After a value of 2.0 the next window is 1.9 to 2.1. A result of 1.5 is searched again in
    // -10000 to 1.5, one of 2.6 in 2.6 to 10000.
    if (v < lower && complete == 1) {
      upper = v;
      lower = -10000;
      LogText(log, " - ");
      LogText(log, L);
      LogLineEnd(log);
      // The failed search may have changed s, so the last accepted move becomes the hint again.
      // The branch for high values keeps s, the move that beat the window.
      s = move;
      L = "";
      RefSearchNode(driver, board, side, depth, lower, upper, s, v, complete, moveBudget, L);
      WriteStatusPart(log, depth, s, v, driver.nodes, ReadClock() - driver.startTime, complete);
      LogText(log, "   ");
      LogText(log, L);
      if (complete == 1) {
        move = s;
        value = v;
        if (!L.empty()) bestLine = L;
      }
    } else if (v > upper && complete == 1) {
      lower = v;
      upper = 10000;
      LogText(log, " + ");
      LogText(log, L);
      LogLineEnd(log);
      L = "";
      RefSearchNode(driver, board, side, depth, lower, upper, s, v, complete, moveBudget, L);
      if (v > -9999) {
        move = s;
        value = v;
        if (!L.empty()) bestLine = L;
      }
      WriteStatusPart(log, depth, s, v, driver.nodes, ReadClock() - driver.startTime, complete);
      LogText(log, "   ");
      LogText(log, L);
    } else {
      LogText(log, "   ");
      LogText(log, L);
    }
    LogLineEnd(log);
    lower = v - 0.1;
    upper = v + 0.1;
  }
  // 4.
  value = std::round(value * 10000.0) / 10000.0;
  // The depth goes into the fifth and sixth decimals, away from zero: 1.23456 at depth 8 becomes
  // 1.234608, and -1.5 becomes -1.500008. At most 15, it cannot reach the fourth decimal.
  if (value >= 0) {
    value = value + depth / 1000000.0;
  } else {
    value = value - depth / 1000000.0;
  }
  // 5.
  LogText(log, "Vysledny tah : ");
  LogText(log, FormatInt(move.column));
  LogText(log, " ");
  LogText(log, FormatInt(move.row));
  LogText(log, " ");
  LogText(log, FormatReal(value, 10, 6));
  LogText(log, " ");
  LogText(log, bestLine);
  LogLineEnd(log);
  LogLineEnd(log);
  CloseSearchLog(log);
  nodes = driver.nodes;
}

}  // namespace orv::ref
