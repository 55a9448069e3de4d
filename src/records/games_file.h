#pragma once
// The match's games file: a game a line, appended as each game ends. The
// match writes each game as one GGF record on its line (GamesFileLine); the
// short form "TRANSCRIPT B-W" (the transcript from the standard start, the
// discs of black and white, then "black forfeits" or "white forfeits" when
// the game was scored as a forfeit) is read as well.

#include <string>

#include "records/ggf.h"

namespace orv {

// The line of `game` in the games file, its newline included.
std::string GamesFileLine(const GgfGame& game);

// A line of the short form.
struct ScoreLine {
  std::string transcript;
  int blackDiscs = 0, whiteDiscs = 0;
  bool forfeit = false;  // the score is a forfeit's, not the board's
};

// Reads a short-form line (the transcript itself unchecked); false when the
// line has not that form or its discs are more than the board holds.
bool ParseScoreLine(const std::string& text, ScoreLine& line);

}  // namespace orv
