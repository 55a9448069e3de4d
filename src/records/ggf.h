#pragma once
// GGF game records, read and written: the start position, the players, the
// result, the time limit and the moves with their times, as plain data.
//
// The reader only parses. It refuses what is no Othello game on the 8 x 8
// board, a property it cannot read, a game without its start position (BO)
// and a move out of turn: GGF writes every pass as PA, so the colours
// alternate from BO's side to move. Whether each move is legal is for the
// one who replays the game on a board.

#include <string>
#include <vector>

#include "board/board.h"
#include "platform/clock.h"

namespace orv {

struct GgfMove {
  Side side = kBlack;
  Square square = kNoMove;  // kNoMove: a pass (PA)
  Seconds seconds = -1;     // the time the move took; < 0: not given
};

struct GgfGame {
  std::string black, white;  // PB, PW; empty when not given
  std::string result;        // RE as written ("+24.00", "?"); empty when not given
  Board start;               // BO
  Side side = kBlack;        // to move at the start
  Seconds timeLimit = -1;    // TI, each side's time in seconds; < 0: not given
  std::string date;          // DT as written; empty when not given
  // GIVEN (this project's own property): the first plies were an opening
  // given to both players, not chosen by them.
  int givenPlies = 0;
  std::string comment;  // C: a note on the game; empty when not given
  std::vector<GgfMove> moves;
};

// The record as one line
// "(;GM[Othello]PB[..]PW[..]RE[..]DT[..]TI[..]GIVEN[4]C[..]TY[8]BO[..]B[f5]...;)"
// (RE, DT, TI, GIVEN and C only when given). ']', '[', '\' and control bytes in the names
// and the result become blanks.
std::string GgfRecord(const GgfGame& game);
// DT for a game played on `date`: "2026-12-26".
std::string GgfDate(const CalendarDate& date);
// RE for a finished game: the final score for black, "+24.00", "0.00".
std::string GgfResult(int blackScore);

// Parses the one game in `text` ("(;...;)"; text around it is ignored).
// False with a one-line reason when the text holds no game, more than one, or
// a game the reader refuses (see above).
bool ParseGgfGame(const std::string& text, GgfGame& game, std::string& why);

// The games in `text` in order, each "(;...;)" as written; a value holding
// ";)" does not end its game. False with a reason when a game is opened and
// not closed.
bool SplitGgfGames(const std::string& text, std::vector<std::string>& games, std::string& why);

// A move value "f5", "PA", optionally "/EVAL/TIME" (NBoard's move form too):
// the square and the time in seconds (< 0: none). A move that was played is
// never refused for what follows its square: an evaluation that is no number
// is ignored, a time that is none or below zero counts as none, and an absurd
// one is clamped to the longest clock.
bool ParseGgfMove(const std::string& text, Square& square, Seconds& seconds);
// A GGF clock "[[h:]m:]s", possibly followed by "/..." extensions: seconds,
// at most kMaxClockSeconds.
bool ParseGgfClock(const std::string& text, Seconds& seconds);

// "B[f5]", "W[PA]": a move as GGF writes it, for messages.
std::string GgfMoveText(const GgfMove& move);

}  // namespace orv
