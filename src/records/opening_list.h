#pragma once
// A list of openings for matches, one a line: the plies from the standard
// start as a transcript and the position's value after them in discs for
// the side to move, "f5d6c3d3 -0.31"; lines starting with '#' and blank
// lines say nothing. A match draws each pair's opening from it by seed and
// pair, so a match run again plays the same openings.

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"

namespace orv {

struct ListedOpening {
  std::string transcript;     // "f5d6c3d3", a pass "pa"
  std::vector<Square> moves;  // the same plies; a pass is kNoMove
  double value = 0;
};

// The list in `text`, read from `fileName` (for the messages). False with
// "FILE:LINE: what is wrong" at the first line that is no legal opening with
// a value, or "FILE: no openings" when none is listed.
bool ParseOpeningList(const std::string& text, const std::string& fileName,
                      std::vector<ListedOpening>& list, std::string& error);

// The same from the file `path` (a plain file of at most a megabyte).
bool ReadOpeningList(const std::string& path, std::vector<ListedOpening>& list, std::string& error);

// The opening of game pair `pair` (0-based), by the seed and the pair alone
// (the program's generator is not touched): the first pairs, as many as the
// list holds, play each opening once, and so does every later round of as
// many.
const ListedOpening& PickListedOpening(const std::vector<ListedOpening>& list, uint64_t seed,
                                       int pair);

}  // namespace orv
