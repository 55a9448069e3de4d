#pragma once
// The games `analyze` reads, the format told by the content: the programs'
// move records (p7.txt), GGF (one game or several), a transcript line
// ("f5d6c3...", "pa" a pass, either case, blanks allowed between the plies:
// "F5 D6 C3") and the match runner's games file (a line a
// game, "f5d6c3... 38-26"). Every one becomes a move record for the review,
// with what else the file tells (players, date, clock, the given opening).

#include <string>

#include "game/tournament_files.h"

namespace orv {

// What a game file tells beside the moves (the move record's title names
// the players as "black - white").
struct GameInfo {
  std::string format = "move record";     // "move record", "GGF", "transcript", "games file"
  std::string black, white, date, clock;  // empty where the file has none
  std::string result;                     // the result as the file states it, if it does
  bool resultGiven = true;  // the file states the final result, checked against the game
  int givenPlies = 0;       // the opening plies given to both players
  // A move record that ends before its result line (its round was ended
  // before the game was): read up to its last ply, with no result to check.
  bool noResultLine = false;
};

// Reads game `number` (1-based; 0: the file's only game) of `file`. False with
// one line "FILE:LINE: what is wrong" (or "FILE: ..." when no line is to
// blame, as "FILE: the file is empty" for one of blanks only). A file that
// cannot be read is a run-time error as for every file.
bool ReadGameFile(const std::string& file, int number, MoveRecord& record, GameInfo& info,
                  std::string& error);

}  // namespace orv
