#pragma once
// The round's move record (".txt") and game record (".par"). Each writer opens
// the file, writes its lines (CR LF) and closes it, so the files are complete
// on disk after every ply; every failure is a run-time error.

#include <cstdint>

#include "board/board.h"
#include "game/program.h"
#include "game/settings.h"
#include "platform/files.h"

namespace orv {

// Creates (overwrites) the move record and writes the match title and the
// "Casovy limit : " line; the file stays open for the rest of the header.
void CreateMoveRecord(TextFile& file, const GameSettings& settings);
// "Rychlost pocitace : " with the count in width 8, then an empty line.
void WriteSpeedLine(TextFile& file, int32_t speedCount);
// The typed-in position as typed (row-first board) and the side to move.
void WriteStartPositionBlock(TextFile& file, const Board& typedBoard, Side side);

// One ply: column, row and the value of the move; (0, 0) for a pass.
void AppendPlyLine(const GameSettings& settings, Square lastMove, double moveValue);
// "back": two plies taken back. A take-back of four plies writes it twice.
void AppendBackLine(const GameSettings& settings);
// An empty line and the disc totals.
void AppendResultBlock(const GameSettings& settings, int blackDiscs, int whiteDiscs);

// Rebuilds the game record from the finished move record: header, date,
// version, the typed start position if any, the result, and a diagram of the
// move numbers.
void WriteGameRecord(const GameSettings& settings, const Program& program);

}  // namespace orv
