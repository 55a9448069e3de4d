#pragma once
// The learned pipeline's data files: one line a labelled position, or one
// line a stretch of a game.
//
// A position's line holds the discs of the side to move and of the opponent
// as 16 hexadecimal digits each (bit index = board offset) and the value in
// discs for the side to move with two decimals:
//
//     00180e2438703000 0020301a440c0800 -12.00
//
// A game line adds the transcript of the plies that follow that position
// ("pa" for a pass), and stands for the position and every later one where
// the side to move has a move, each valued as the first: a label of play is
// the game's final result, so it only changes sign with the side to move.
//
//     00180e2438703000 0020301a440c0800 -12.00 c4e3f6d3
//
// Labels of play packed so take about a seventh of the space under xz.

#include <string>
#include <string_view>
#include <vector>

#include "training/training.h"

namespace orv::learned {

// One position's line, with its line end.
std::string FormatLabelled(const LabelledPosition& p);
// The game line of `start` and the plies after it (the square of each move,
// kNoSquare for a pass), with its line end; without plies, start's line.
std::string FormatGameLine(const LabelledPosition& start, const std::vector<int>& plies);
// Reads one position's line (its line end optional). False unless it holds
// two disjoint disc sets and a finite value within the range of final scores.
bool ParseLabelled(std::string_view line, LabelledPosition& p);

// Appends the positions of one line of either kind (its line end optional).
// False, appending nothing, unless the line is a position's line or a game
// line whose plies are legal in turn (a pass only where the side to move has
// no move and the other side has one).
bool ParseDataLine(std::string_view line, std::vector<LabelledPosition>& out);

// Appends the positions of every line of `text` (each ending in a line
// end, as PackData writes them); false at the first line of neither kind.
bool ParseDataText(std::string_view text, std::vector<LabelledPosition>& out);

// The positions as the lines of a data file, every one of them once (in
// game lines where one is the position after another, with the label that
// position's game gives it, else alone); reading the text back gives the
// same positions, possibly in another order.
std::string PackData(const std::vector<LabelledPosition>& positions);

// Appends every position of the file to `out`; false with a message naming
// the file (and the line, for a line that is neither kind).
bool ReadDataFile(const std::string& path, std::vector<LabelledPosition>& out, std::string& error);

}  // namespace orv::learned
