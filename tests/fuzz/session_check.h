#pragma once
// The sessions' fuzz targets: an engine that answers at once and checks
// what every turn it is asked for must be, and the check of a session's
// board after each line.

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine_interface.h"
#include "fuzz_common.h"
#include "protocol/engine_session.h"

namespace orv::fuzz {

// The legal moves of `side` in square order (A1, B1, ..., H8).
inline std::vector<Square> LegalSquares(const Board& board, Side side) {
  std::vector<Square> moves;
  for (int row = 1; row <= 8; ++row)
    for (int column = 1; column <= 8; ++column) {
      const Square s{static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
      Board b = board;
      if (PlayLegal(b, side, s)) moves.push_back(s);
    }
  return moves;
}

// A turn's request: a position whose side has a move, reached by its plies
// from its start, the side to move alternating (a pass as kNoMove), and
// clocks that are numbers.
inline void CheckRequest(const TurnRequest& request) {
  Check(CellsValid(request.board) && SideValid(request.side), "a request is a position");
  Check(SideHasMove(request.board, request.side), "the side asked has a move");
  Board board = request.startBoard;
  Side side = request.startSide;
  for (const Square& move : request.moves) {
    Check(PlayLegal(board, side, move), "a request's plies replay by the rules");
    side = Opponent(side);
  }
  Check(board == request.board, "a request's plies lead to its board");
  // A clock given as the time left (GTP's time_left) may stand above the
  // game's time: only the numbers are checked.
  for (Side s : {kBlack, kWhite})
    Check(request.limits.gameTime[s] >= 0 && std::isfinite(request.limits.gameTime[s]) &&
              std::isfinite(request.limits.usedTime[s]),
          "a request's clocks are numbers of seconds");
}

// Plays the first legal move, its line that move alone; hints are the legal
// moves in square order. Microseconds a turn, and the same every time.
class FirstMoveEngine : public Engine {
 public:
  std::string Name() const override { return "FUZZ"; }
  std::string Version() const override { return "1"; }
  EngineMove Think(const TurnRequest& request) override {
    CheckRequest(request);
    EngineMove m;
    m.move = LegalSquares(request.board, request.side).front();
    m.valueInDiscs = true;
    m.depth = 1;
    m.nodes = 1;
    m.pv = {m.move};
    return m;
  }
  std::vector<EngineHint> Hints(const TurnRequest& request, int count) override {
    CheckRequest(request);
    std::vector<EngineHint> hints;
    for (const Square& s : LegalSquares(request.board, request.side))
      if (static_cast<int>(hints.size()) < count) hints.push_back({s, 0, 1, {s}});
    return hints;
  }
};

// The session after a line: a position, its history replaying from its
// start to its board, and its game as GGF (what --save-game writes) a game
// of alternating colours that replays by the rules.
inline void CheckSession(const EngineSession& s) {
  Check(CellsValid(s.board) && SideValid(s.side), "the session's board is a position");
  Check(CellsValid(s.startBoard) && SideValid(s.startSide), "the session's start is a position");
  Board board = s.startBoard;
  Side side = s.startSide;
  for (const SessionPly& ply : s.history) {
    Check(ply.board == board && ply.side == side, "the history's plies follow each other");
    Check(SideValid(ply.mover), "a ply has its mover");
    Check(PlayLegal(board, ply.mover, ply.move), "the history replays by the rules");
    side = Opponent(ply.mover);
  }
  Check(board == s.board && side == s.side, "the history leads to the session's board");
  const GgfGame game = SessionGgf(s);
  board = game.start;
  side = game.side;
  for (const GgfMove& move : game.moves) {
    Check(move.side == side, "the session's GGF game alternates colours", GgfMoveText(move));
    Check(PlayLegal(board, side, move.square), "the session's GGF game replays by the rules",
          GgfMoveText(move));
    side = Opponent(side);
  }
  for (Side c : {kBlack, kWhite})
    Check(s.timeLimit[c] >= 0 && std::isfinite(s.timeLimit[c]) && std::isfinite(s.usedTime[c]),
          "the session's clocks are numbers of seconds");
}

}  // namespace orv::fuzz
