#pragma once
// The engine side of a protocol game: a board, the side to move, both clocks,
// the game so far for taking moves back, and one engine behind the engine
// interface that every turn and hint goes to.

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/engine_interface.h"
#include "platform/clock.h"
#include "records/ggf.h"
#include "records/saved_game.h"

namespace orv {

// Each side's time for the game when the other program gives none: what a
// GUI's game without a time limit expects, a few seconds a move.
constexpr Seconds kDefaultTimeLimit = 5.0 * 60.0;

struct SessionPly {
  Board board;      // before the ply
  Side side;        // to move before the ply
  Square lastMove;  // the ply before it
  Square move;      // the ply itself (kNoMove: a pass)
  // Who played it: `side`, but for a ply out of turn (GTP's play takes
  // either colour), from which the game as plies starts again.
  Side mover;
};

struct EngineSession {
  Engine* engine = nullptr;  // owned by the front end
  Board startBoard;          // where `history` starts
  Side startSide = kBlack;
  Board board;
  Side side = kBlack;         // to move
  Square lastMove = kNoMove;  // the last ply played (kNoMove after a pass)
  Seconds timeLimit[3] = {0, kDefaultTimeLimit, kDefaultTimeLimit};
  Seconds usedTime[3] = {0, 0, 0};
  int fixedDepth = 0;  // plies a move when the front end asks for it (0: by the clock)
  // The players' names as the front end gives them with the game (NBoard's
  // set game), by side; empty where it gives none.
  std::string playerName[3];
  std::vector<SessionPly> history;
};

// Binds the session to `engine` and starts a new game.
void StartSession(EngineSession& session, Engine& engine);
// The standard start, black to move, both clocks at zero, no history, no names.
void NewSessionGame(EngineSession& session);
// A given position; the clocks are kept, the history is emptied.
void SetSessionPosition(EngineSession& session, const Board& board, Side side);

// Plays `move` for `side` (kNoMove: a pass, legal only without a move) and
// hands the turn to the opponent. False with a short reason, the session
// unchanged, when the ply is not legal.
bool PlaySessionMove(EngineSession& session, Side side, Square move, std::string& why);
// Takes the last ply back; false when there is none.
bool UndoSessionMove(EngineSession& session);

// The engine's request for a turn of `side` on the session's board: the
// position, the game since the session's start position (since the last ply
// out of turn, if any) and the clocks.
TurnRequest SessionRequest(const EngineSession& session, Side side);

// One engine turn of `side` on the session's board (its move is kNoMove when
// the side has none), after clearing the engine's stop request, so that only
// a Stop() made from then on ends it. The session's board is left as it was;
// the side is charged with the turn's real time when `charge` is set.
EngineMove RunEngineTurn(EngineSession& session, Side side, bool charge);

// Up to `count` hints for the side to move, best first (none when it has no
// move); the stop request is cleared first, as for a turn.
std::vector<EngineHint> SessionHints(EngineSession& session, int count);

// The session's game as a GGF game: the players' names it was given, its
// start (the position before the last ply out of turn, if any), the plies
// played since (without the passes a GUI sends once the game
// is over) and the time limit when both sides have the same.
GgfGame SessionGgf(const EngineSession& session);

// After each command of a front end: hands the session's game to `saver`.
void KeepSessionGame(GameSaver& saver, const EngineSession& session);

}  // namespace orv
