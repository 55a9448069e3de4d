#pragma once
// The GTP engine: answers the Go Text Protocol's commands in their Othello
// form (an 8 x 8 board, vertices A1..H8 with row 1 at the top, black moves
// first) for one program's engine.

#include <cstdio>
#include <string>

#include "protocol/engine_session.h"
#include "records/saved_game.h"

namespace orv {

struct GtpEngine {
  EngineSession session;
  bool quit = false;  // set by "quit"
  // time_settings: the byo-yomi period and its stones (0: none).
  Seconds byoYomiTime = 0;
  int byoYomiStones = 0;
  GameSaver saver;  // --save-game
};

// The answer to one input line, in GTP form: "=[id] text" or "?[id] reason",
// then a blank line. Empty for a line that carries no command (blank or a
// comment).
std::string AnswerGtp(GtpEngine& engine, const std::string& line);

// Reads commands from `in` until "quit" or the end of the input, answering
// each on `out` at once, the games kept by `saver` (a file that fails is said
// once on standard error; the session goes on). Returns the exit status: 0, or kOutputFailed when
// `out` could not be written.
int RunGtpEngine(GtpEngine& engine, std::FILE* in, std::FILE* out);

}  // namespace orv
