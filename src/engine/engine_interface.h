#pragma once
// The engine behind every front end (GTP, NBoard, matches): a turn takes the
// position, the game so far and the limits, and gives the move, its value,
// the depth, the nodes and the principal variation. Hints value several
// moves; a stop request ends a search early. One adapter wraps ORVEX's and ORVAN's
// move chooser, another calls the analysis engine directly.

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "platform/clock.h"

namespace orv {

// What the caller allows a turn. The clocks are indexed by side ([kBlack],
// [kWhite]; [0] unused). A fixed time or depth, when given, is what the
// caller asks for each move instead of a share of the clock.
struct TurnLimits {
  Seconds gameTime[3] = {0, 0, 0};  // each side's whole time for the game
  Seconds usedTime[3] = {0, 0, 0};  // of it, used as the turn starts
  int movesToGo = 0;                // moves of the side until its clock's next period; 0: unknown
  Seconds fixedSeconds = 0;         // 0: none
  int fixedDepth = 0;               // plies; 0: none
};

// The time left on the clock of `side`.
inline Seconds TimeLeft(const TurnLimits& limits, Side side) {
  return limits.gameTime[side] - limits.usedTime[side];
}

// One turn: the position with at least one legal move for `side`, the game
// that led to it (from `startBoard`, passes as kNoMove) and the limits.
struct TurnRequest {
  Board board;
  Side side = kBlack;
  Board startBoard;
  Side startSide = kBlack;
  std::vector<Square> moves;  // the plies from the start, passes as kNoMove
  TurnLimits limits;
};

// A line of play from the position, a pass as kNoMove.
using MoveLine = std::vector<Square>;

// The result of a turn. `valueInDiscs` tells whether `value` is in discs for
// the side to move; ORVEX's and ORVAN's values keep their own units.
struct EngineMove {
  Square move = kNoMove;
  double value = 0;
  bool valueInDiscs = false;
  int depth = 0;       // of the last finished iteration
  bool exact = false;  // the value is the game's exact result
  uint64_t nodes = 0;
  Seconds seconds = 0;
  bool forced = false;  // the only legal move, played without a search
  bool book = false;    // played from the opening book, without a search
  MoveLine pv;          // the principal variation, `move` first (may hold only `move`)
};

// One move of a hint: its value for the side to move, the depth and its line;
// a move of the opening book with the games that reached its position.
struct EngineHint {
  Square move = kNoMove;
  double value = 0;
  int depth = 0;
  MoveLine pv;
  bool book = false;
  int games = 0;
};

class Engine {
 public:
  virtual ~Engine() = default;
  virtual std::string Name() const = 0;
  virtual std::string Version() const = 0;
  // The move for `request.side`, which has a legal move.
  virtual EngineMove Think(const TurnRequest& request) = 0;
  // Up to `count` moves valued within the limits, best first. An engine that
  // values only its own choice gives that one move.
  virtual std::vector<EngineHint> Hints(const TurnRequest& request, int count) {
    (void)count;
    const EngineMove m = Think(request);
    return {EngineHint{m.move, m.value, m.depth, m.pv}};
  }
  // A stop request, safe from any thread: the search under way, or the next
  // one to start, ends at its next check and gives the best found so far (a
  // move where one is due). The request holds until ClearStop, so one made
  // after the caller's ClearStop and before its search has begun still ends
  // that search. Engines whose searches cannot be stopped ignore it. The
  // front ends here do not call it: they read one line at a time and answer
  // it before reading the next, and their protocols let a search run out.
  virtual void Stop() {}
  // Withdraws a stop request: whoever starts a turn or a hint calls it first
  // (the session does), and the engine itself never does.
  virtual void ClearStop() {}
};

}  // namespace orv
