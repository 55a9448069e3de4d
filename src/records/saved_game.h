#pragma once
// The games a protocol session plays, kept in a GGF file (`--save-game`):
// each game appended as one record when it is over, or when the GUI starts
// another or the session ends first. The saver only watches the session's
// game after each command (as a GGF game), so every front end keeps its games
// the same way.

#include <string>

#include "records/ggf.h"

namespace orv {

struct GameSaver {
  std::string file;        // empty: no game is kept
  std::string engineName;  // the name of the side(s) the engine played, where the GUI gave none
  bool engineSide[3] = {false, false, false};  // sides the engine moved for in this game
  GgfGame game;                                // the game so far
  bool haveGame = false;                       // `game` holds a move
  bool saved = false;                          // `game` is in the file as it stands
  bool failed = false;                         // the file failed (said once)
};

// False with the reason when `file` cannot be appended to (nothing written).
bool CanSaveGames(const std::string& file, std::string& why);

// The engine chose a move for `side` in the current game.
void NoteEngineMove(GameSaver& saver, Side side);

// Called after each command with the session's game `now` (its plies without
// the passes a GUI sends once the game is over) and whether the position is
// over: a game that is over is appended; a game the session left for another
// (a new start, moves that are no continuation) is appended if it was not
// yet. False with the reason when the file fails.
bool TrackSessionGame(GameSaver& saver, const GgfGame& now, bool over, std::string& why);

// At the end of the session: the game not yet appended, if it holds a move.
bool SaveLastGame(GameSaver& saver, std::string& why);

// The two above for a front end's loop: a file that fails is said once on
// standard error, and the session goes on.
void KeepGame(GameSaver& saver, const GgfGame& now, bool over);
void KeepLastGame(GameSaver& saver);

}  // namespace orv
