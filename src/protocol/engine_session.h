#pragma once
// The engine side of a protocol game: a board, the side to move, both clocks
// and the history for taking moves back, and the program's engine turn
// through the move chooser, exactly as a program game runs it.

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "choice/choice_state.h"
#include "game/program.h"
#include "platform/clock.h"

namespace orv {

// Each side's time for the game when the other program gives none: what a
// GUI's game without a time limit expects, a few seconds a move.
constexpr Seconds kDefaultTimeLimit = 5.0 * 60.0;

struct SessionPly {
  Board board;  // before the ply
  Side side;
  Square lastMove;
};

struct EngineSession {
  const Program* program = nullptr;  // its name, version and engine
  ChoiceState choice;                // choice.engineTurn is the program's
  Board board;
  Side side = kBlack;         // to move
  Square lastMove = kNoMove;  // the last ply played (kNoMove after a pass)
  Seconds timeLimit[3] = {0, kDefaultTimeLimit, kDefaultTimeLimit};
  Seconds usedTime[3] = {0, 0, 0};
  std::vector<SessionPly> history;
};

// An engine turn's result. `move` is kNoMove when the side has no move.
struct EngineReply {
  Square move = kNoMove;
  double value = 0;
  Seconds seconds = 0;
  uint64_t nodes = 0;
  bool forced = false;  // the only legal move, played without a search
};

// Binds the session to `program`, appends the search log to `logFile` (empty:
// no log kept; the caller writes the session's header line) and starts a new
// game.
void StartSession(EngineSession& session, const Program& program, const std::string& logFile);
// The standard start, black to move, both clocks at zero, no history.
void NewSessionGame(EngineSession& session);
// A given position; the clocks are kept, the history is emptied.
void SetSessionPosition(EngineSession& session, const Board& board, Side side);

bool SideHasMove(const Board& board, Side side);
bool GameOver(const Board& board);

// Plays `move` for `side` (kNoMove: a pass, legal only without a move) and
// hands the turn to the opponent. False with a short reason, the session
// unchanged, when the ply is not legal.
bool PlaySessionMove(EngineSession& session, Side side, Square move, std::string& why);
// Takes the last ply back; false when there is none.
bool UndoSessionMove(EngineSession& session);

// One engine turn of `side` on the session's board, through the move chooser
// with the program's PlayerKind, its budgets from the side's limit and used
// time. The session's board is left as it was; the side is charged with the
// turn's real time when `charge` is set. With a log file the turn ends with
// a line of its own: ply, engine, side, move, value, nodes and time (ORVAN's
// engine writes no search lines, so this is all its log holds).
EngineReply RunEngineTurn(EngineSession& session, Side side, bool charge);

}  // namespace orv
