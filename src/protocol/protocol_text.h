#pragma once
// The text pieces the protocols share: words, numbers, squares and input lines.

#include <cstdio>
#include <string>

#include "board/board.h"

namespace orv {

std::string Lower(std::string text);

// A whole number in [lo, hi] and nothing else.
bool ParseWhole(const std::string& text, long long lo, long long hi, long long& value);
// A finite real number and nothing else.
bool ParseNumber(const std::string& text, double& value);

enum class VertexKind { kSquare, kPass, kOffBoard, kMalformed };
// "e6" / "E6" -> the square; "pass" / "pa" (either case) -> kNoMove; a letter
// and a number outside the board are kOffBoard; anything else is malformed.
VertexKind ParseVertex(const std::string& text, Square& square);

// "F5" for (6, 5), "PASS" for kNoMove: GTP's form.
std::string GtpVertex(Square square);
// "f5", "pa" for kNoMove: the transcript's and NBoard's form.
std::string TranscriptSquare(Square square);

// Reads one input line (without its line end) from `in`; false at the end of
// the input with nothing read.
bool ReadInputLine(std::FILE* in, std::string& line);

}  // namespace orv
