#pragma once
// The review as one self-contained HTML page: the header, a board that steps
// through the game, the value graph (inline SVG), the move list, the mistakes
// with their boards, lines and alternatives, and the totals per side. Its
// style and script are inline; it fetches nothing.
//
// Named parts for tests and tools: the main board `id="board"` with 64 cells
// carrying `data-square` ("c4") and `data-disc` ("black", "white", "empty"),
// at ply 0 on opening; each mistake `data-mistake-ply="N"` holding its own
// board and a `data-line` element with the best line ("E6 F4 C3"); each point
// of the graph an SVG element with `data-ply`.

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
