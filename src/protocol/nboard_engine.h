#pragma once
// The NBoard engine (protocol version 2): the game comes as GGF in "set
// game" and grows by "move"; "go" and "hint" ask the program's engine, "ping"
// is answered after the work in front of it. Lines it refuses get a status
// line saying so and change nothing.

#include <cstdio>
#include <string>
#include <vector>

#include "protocol/engine_session.h"

namespace orv {

// One move of a hint: its square, its value for the side to move (the
// engine's units) and the depth it was searched to.
struct NboardHint {
  Square move;
  double value = 0;
  int depth = 0;
};
// An engine that values several moves: up to `count` hints for the session's
// side to move, best first, within the session's clock.
using NboardHints = std::vector<NboardHint> (*)(const EngineSession& session, int count);

struct NboardEngine {
  EngineSession session;
  NboardHints hints = nullptr;  // none: the engine turn's one move is the hint
  int depth = 0;                // "set depth": accepted; the engine searches by its budgets
  // The last "go": its square and time, charged to the side when the GUI
  // plays that square back without a time of its own.
  Square lastGoMove = kNoMove;
  Seconds lastGoSeconds = 0;
  bool lastGoValid = false;
};

// The output lines for one input line, each ending in '\n' (may be empty).
std::string AnswerNboard(NboardEngine& engine, const std::string& line);

// Reads lines from `in` until its end, answering each on `out` at once.
// Returns the exit status: 0, or kOutputFailed when `out`
// could not be written.
int RunNboardEngine(NboardEngine& engine, std::FILE* in, std::FILE* out);

// A GGF game: its start position, moves and clocks into the session. False
// with a reason, the session unchanged, when the text is no playable game.
bool LoadGgfGame(EngineSession& session, const std::string& ggf, std::string& why);

}  // namespace orv
