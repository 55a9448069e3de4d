#pragma once
// The value graph of a review: the value for black in discs ply by ply up to
// the last move, the exact phase shaded, where each side left the opening
// book lined, the mistakes of `minLost` discs or more marked, drawn on the program's screen with
// our font and written as a PNG.

#include <string>

#include "review/review.h"

namespace orv::review {

// Draws the graph and writes it to `path`; false with the reason when the
// file cannot be written.
bool WriteValueGraph(const GameReview& review, int minLost, const std::string& path,
                     std::string& error);

}  // namespace orv::review
