#pragma once
// The round's move record (".txt") and game record (".par"). Each writer opens
// the file, writes its lines (CR LF) and closes it, so the files are complete
// on disk after every ply; every failure is a run-time error.

#include <cstdint>
#include <string>
#include <vector>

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

// One ply of the line finally played, as the move record holds it.
struct RecordedPly {
  Square move;       // (0, 0) a pass
  double value = 0;  // the value written with it (the program's value of its move)
  int line = 0;      // its line number in the file, from 1
};

// A move record read back: the header, the typed-in start if any, the plies
// with every back line applied (each removes the last two), and the result.
struct MoveRecord {
  std::string fileName;
  std::string title, timeLimitLine, speedLine;  // header lines 1..3
  bool typedStart = false;
  Board typedBoard;           // the start as typed: row-first, typedBoard.at(row, column)
  std::string firstSideLine;  // "Zacina hrac N"
  Side firstSide = kBlack;    // who moves first
  std::vector<RecordedPly> plies;
  std::string resultLine;  // "Vysledek  " with the disc totals
  int resultLineNumber = 0;
  int blackDiscs = 0, whiteDiscs = 0;
  // Set when the reader fails only because the file ends where a ply line or
  // the result should follow (a round ended before the game did); the plies
  // up to there are read. Not a record the programs accept; a review can
  // take it as an unfinished game.
  bool endedBeforeResult = false;
};

// Reads the move record `fileName`. False when the file breaks the record's
// layout; `error` is then one line "FILE:LINE: what is wrong". A file that
// cannot be opened or read is a run-time error as for every file.
bool ReadMoveRecord(const std::string& fileName, MoveRecord& record, std::string& error);

// The position the recorded game starts from (the board's own layout) and the
// side to move there: the standard start or the typed-in one.
void RecordStart(const MoveRecord& record, Board& board, Side& side);

// Rebuilds the game record from the finished move record: header, date,
// version, the typed start position if any, the result, and a diagram of the
// move numbers. A move record that breaks its layout is a read error (the
// reader's line goes to standard error first).
void WriteGameRecord(const GameSettings& settings, const Program& program);

}  // namespace orv
