/*
 * Solves a position by negamax over plain boards, trying each move on a copy and negating the
 * opponent's best reply. RefSolveEndgame sets the depth to the number of empty squares and calls
 * RefEndgameSearch with up to three successive windows: first asking whether the side can win,
 * then looking for the exact score above or below. Node count and start time sit in one driver
 * shared by these passes, so the time limit covers them together. An expired limit travels up
 * through `complete`, which each caller tests straight after its child returns.
 */
#include "reference/endgame_reference.h"

#include "platform/format.h"
#include "platform/random.h"
#include "platform/search_log.h"
#include "reference/board_reference.h"

namespace orv::ref {
namespace {

int CountSide(const Board& board, Side side) {
  int n = 0;
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r)
      if (board.at(c, r) == side) ++n;
  return n;
}

// Leaf value of a position after a move, for the side that made it.
double RefLeafValue(const Board& board, Side mover) {
  const int own = CountSide(board, mover);
  const int opposing = CountSide(board, static_cast<Side>(3 - mover));
  // On a full board the score is scaled by 100, so 40 against 24 gives 1600. A search stopped with
  // squares still empty gets the plain disc difference instead.
  if (own + opposing == 64) {
    return RefFinalScore(static_cast<int16_t>(own), static_cast<int16_t>(opposing)) * 100.0;
  }
  return own - opposing;
}

std::string RefStatusLine(int depth, Square s, double value, uint64_t nodes, double elapsed,
                          int complete) {
  std::string t = FormatInt(depth);
  t += ".uroven ";
  t += FormatInt(s.column);
  t += " ";
  t += FormatInt(s.row);
  t += " ";
  t += FormatReal(value, 10, 3);
  t += " ";
  t += FormatInt(static_cast<long long>(nodes), 6);
  t += " ";
  t += FormatReal(elapsed, 10, 2);
  t += " ";
  t += FormatInt(complete);
  return t;
}

}  // namespace

void RefEndgameSearch(RefEndgameDriver& driver, const Board& board, Side side, int depth,
                      double alpha, double beta, Square& best, double& bestValue, uint8_t& complete,
                      Seconds limit) {
  // 1.
  driver.nodes = driver.nodes + 1;
  complete = 1;
  // 2.
  if (depth >= 8) {
    // The clock is read at depth 8 and above only, which spares the many small nodes. A search of
    // seven or fewer empty squares therefore cannot time out.
    if (ReadClock() - driver.startTime > limit) {
      complete = 0;
      return;
    }
  }
  // 3.
  double a = alpha - 0.0001;
  bestValue = -10000;
  int tried = 0;
  int equalCount = 1;
  const Side opponent = static_cast<Side>(3 - side);
  Square hint{0, 0};
  Board copy;
  uint8_t legal = 0;
  double v = 0;
  // 4.
  if (best.column > 0 && best.row > 0) {
    // A hint is tried first to raise the bound early. Its `legal` result is not looked at, so the
    // caller must pass a legal move or a zero square.
    tried = 1;
    hint = best;
    RefPlayMove(board, hint.column, hint.row, side, copy, legal);
    if (depth > 1) {
      Square childSquare{0, 0};
      double childValue = 0;
      RefEndgameSearch(driver, copy, opponent, depth - 1, -beta, -a, childSquare, childValue,
                       complete, limit);
      if (complete == 0) return;
      v = -childValue;
    } else {
      v = RefLeafValue(copy, side);
    }
    if (v > bestValue) bestValue = v;
    if (v > a) a = v;
    // The test is strict: a value equal to beta does not cut.
    if (bestValue > beta) return;
  }
  // 5.
  for (int column = 1; column <= 8; ++column) {
    for (int row = 1; row <= 8; ++row) {
      if (column == hint.column && row == hint.row) continue;
      if (board.at(column, row) != kEmpty) continue;
      RefPlayMove(board, column, row, side, copy, legal);
      if (legal == 0) continue;
      tried = tried + 1;
      if (depth > 1) {
        Square childSquare{0, 0};
        double childValue = 0;
        RefEndgameSearch(driver, copy, opponent, depth - 1, -beta, -a, childSquare, childValue,
                         complete, limit);
        // The child's value is unfinished here, so it must not reach bestValue; best and bestValue
        // keep what earlier moves gave.
        if (complete == 0) return;
        v = -childValue;
      } else {
        v = RefLeafValue(copy, side);
      }
      // Values within 0.00001 count as equal, so rounding does not decide between them.
      if (v > bestValue + 0.00001) {
        bestValue = v;
        best = Square{static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
        equalCount = 1;
      } else if (v > bestValue - 0.00001) {
        equalCount = equalCount + 1;
        // The n-th equal move replaces the choice when Random(n) is 0. If that happens one time in
        // n, three equal moves each end up chosen with chance 1/3.
        if (Random(static_cast<uint32_t>(equalCount)) == 0) {
          bestValue = v;
          best = Square{static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
        }
      }
      if (v > a) a = v;
      if (bestValue > beta) return;
    }
  }
  // 6.
  if (tried == 0) {
    MoveMap opponentMap;
    uint8_t opponentCount = 0;
    RefGenerateMoveMap(board, opponent, opponentMap, opponentCount);
    // A pass fills no square, so depth stays the same. The opponent is known to have a move, so
    // two passes cannot follow each other without end.
    if (opponentCount > 0) {
      Square childSquare{0, 0};
      double childValue = 0;
      RefEndgameSearch(driver, board, opponent, depth, -beta, -a, childSquare, childValue, complete,
                       limit);
      if (complete == 0) return;
      bestValue = -childValue;
    } else {
      const int own = CountSide(board, side);
      const int opposing = CountSide(board, opponent);
      bestValue = RefFinalScore(static_cast<int16_t>(own), static_cast<int16_t>(opposing)) * 100.0;
    }
  }
}

void RefSolveEndgame(const Board& board, Side side, Square& square, double& value,
                     uint8_t& complete, EngineContext& context) {
  // 1.
  Square hint = square;
  // The incoming square has been saved as the hint; from here it is the result, and it stays 0, 0
  // if no pass delivers a move.
  square = Square{0, 0};
  RefEndgameDriver driver;
  driver.nodes = 0;
  driver.startTime = ReadClock();
  complete = 1;
  value = 0;
  double passResult = -10000;
  // 2.
  int depth = 0;
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r)
      if (board.at(c, r) == kEmpty) ++depth;
  // 3.
  SearchLog& log = context.searchLog;
  OpenSearchLog(log);
  LogText(log, "Zavolana procedura koncovka s hloubkou ");
  LogText(log, FormatInt(depth));
  LogText(log, " a casem ");
  LogText(log, FormatReal(context.endgameBudget, 6, 2));
  LogLineEnd(log);
  auto status = [&] {
    LogText(log, RefStatusLine(depth, hint, passResult, driver.nodes,
                               ReadClock() - driver.startTime, complete));
  };
  // 4.
  double lower = 100;
  double upper = 100;
  RefEndgameSearch(driver, board, side, depth, lower, upper, hint, passResult, complete,
                   context.endgameBudget);
  // 5.
  if (passResult > -9999 && passResult >= lower) {
    square = hint;
    value = passResult;
    // The first result is a lower bound, since cuts may have stopped it early. After a result of
    // 600 this pass searches 600 to 10000 for something better.
    lower = passResult;
    upper = 10000;
    status();
    RefEndgameSearch(driver, board, side, depth, lower, upper, hint, passResult, complete,
                     context.endgameBudget);
    // `complete` is not asked for: a better move found before time ran out is still kept, and
    // otherwise the first pass's move stands. Above -9999 means that at least one move was valued.
    if (passResult > -9999 && passResult > lower) {
      LogText(log, " + ");
      LogLineEnd(log);
      square = hint;
      value = passResult;
    } else {
      LogLineEnd(log);
    }
  }
  // 6.
  status();
  // 7.
  if (passResult < lower && complete == 1) {
    // The win was refuted, so the result is an upper bound and the exact score is sought beneath
    // it.
    upper = passResult;
    lower = -10000;
    LogText(log, " - ");
    LogLineEnd(log);
    RefEndgameSearch(driver, board, side, depth, lower, upper, hint, passResult, complete,
                     context.endgameBudget);
    if (passResult > -9999) {
      square = hint;
      value = passResult;
    }
    status();
  }
  // 8.
  if (passResult > upper && complete == 1) {
    // Reached when the pass below came out above its own upper bound; the search is repeated
    // upwards from that value. After step 5 upper is 10000, which no score reaches, as they end at
    // 6400.
    lower = passResult;
    upper = 10000;
    LogText(log, " + ");
    LogLineEnd(log);
    RefEndgameSearch(driver, board, side, depth, lower, upper, hint, passResult, complete,
                     context.endgameBudget);
    if (passResult > -9999) {
      square = hint;
      value = passResult;
    }
    status();
  }
  // 9.
  LogLineEnd(log);
  // 10.
  value = TagWithDepth(value, depth);
  // 11.
  LogText(log, "Vysledny tah : ");
  LogText(log, FormatInt(square.column));
  LogText(log, " ");
  LogText(log, FormatInt(square.row));
  LogText(log, " ");
  LogText(log, FormatReal(value, 10, 6));
  LogLineEnd(log);
  LogLineEnd(log);
  CloseSearchLog(log);
  // The counter is not reset between passes, so this is the sum over all of them.
  context.nodes = driver.nodes;
}

}  // namespace orv::ref
