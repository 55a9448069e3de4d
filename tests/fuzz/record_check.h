#pragma once
// What every move record read from outside must hold, whatever file it came
// from: a result that fits the board and a start that is a position (given
// back in `board` and `side` for the replay).

#include "board/board.h"
#include "fuzz_common.h"
#include "game/tournament_files.h"

namespace orv::fuzz {

inline void CheckResultAndStart(const MoveRecord& record, Board& board, Side& side) {
  Check(record.blackDiscs >= 0 && record.whiteDiscs >= 0 &&
            record.blackDiscs + record.whiteDiscs <= 64,
        "the result's discs fit the board");
  RecordStart(record, board, side);
  Check(CellsValid(board) && SideValid(side), "the start is a position");
}

}  // namespace orv::fuzz
