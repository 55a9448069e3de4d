#pragma once
// The NBoard engine (protocol version 2): the game comes as GGF in "set
// game" and grows by "move"; "go" and "hint" ask the program's engine, "ping"
// is answered after the work in front of it. Lines it refuses get a status
// line saying so and change nothing, but for a refused "set game", after
// which there is no game. "set depth" gives the engine a depth a move (the
// analysis engine honours it within the clock; ORVEX and ORVAN search by
// their budgets). Hints and moves carry the principal variation in the
// "search" lines.

#include <cstdio>
#include <string>
#include <vector>

#include "protocol/engine_session.h"
#include "records/saved_game.h"

namespace orv {

struct NboardEngine {
  EngineSession session;
  // After a refused "set game" the engine has no game until the next one:
  // it never answers for the position before it.
  bool noGame = false;
  // The last "go": its square and time, charged to the side when the GUI
  // plays that square back without a time of its own.
  Square lastGoMove = kNoMove;
  Seconds lastGoSeconds = 0;
  bool lastGoValid = false;
  GameSaver saver;  // --save-game
};

// The output lines for one input line, each ending in '\n' (may be empty).
std::string AnswerNboard(NboardEngine& engine, const std::string& line);

// Reads lines from `in` until its end, answering each on `out` at once.
// Returns the exit status: 0, or kOutputFailed when `out`
// could not be written.
int RunNboardEngine(NboardEngine& engine, std::FILE* in, std::FILE* out);

// A GGF game: its start position, moves, clocks and players' names into the session. False
// with a reason, the session unchanged, when the text is no playable game.
bool LoadGgfGame(EngineSession& session, const std::string& ggf, std::string& why);

}  // namespace orv
