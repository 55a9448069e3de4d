#pragma once
// The review as one self-contained HTML page: the header, a board that steps
// through the game, the value graph (inline SVG), the move list, the mistakes
// with their boards, lines and alternatives, and the totals per side. Its
// style and script are inline; it fetches nothing.
//
// Every board has its coordinates (files a-h above, ranks 1-8 at the left).
// The graph is for black, the move table for the side that moved; both say
// so. The moves listed are those that lost `minLost` discs or more, each
// labelled with its class (inaccuracy, mistake, blunder), the classes'
// ranges given in the per-side table.
//
// Named parts for tests and tools: the main board `id="board"` with 64 cells
// carrying `data-square` ("c4") and `data-disc` ("black", "white", "empty"),
// at ply 0 on opening; each listed move `data-mistake-ply="N"` holding its
// own board, a `data-line` element with the best line ("E6 F4 C3") and its
// label `data-class`; each point of the graph an SVG element with
// `data-ply`, a listed move's also `data-side`; the legend `id="legend"`;
// the per-side table's class headers `data-class`, `data-min`, `data-max`;
// `id="result"` (`data-unfinished` for a game not over) and
// `data-fixed-from` (0 for an unfinished game).

#include <string>

#include "review/review.h"

namespace orv::review {

// Discs lost from which a move is an inaccuracy, a mistake, a blunder.
constexpr int kInaccuracyDiscs = 1;
constexpr int kMistakeDiscs = 4;
constexpr int kBlunderDiscs = 10;

// "inaccuracy", "mistake", "blunder", or "" below an inaccuracy.
const char* LossClass(int lost);

// The page for `review`, listing the mistakes of at least `minLost` discs
// (the review has their details).
std::string ReviewPage(const GameReview& review, int minLost);

// Writes the page to `path`; false with the reason when it cannot.
bool WriteReviewPage(const GameReview& review, int minLost, const std::string& path,
                     std::string& error);

}  // namespace orv::review
