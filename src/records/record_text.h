#pragma once
// The text pieces the records and the protocols share: words, numbers, squares
// and input lines.

#include <cstdio>
#include <string>

#include "board/board.h"

namespace orv {

std::string Lower(std::string text);

// The longest clock the protocols take, in seconds (GTP's time settings,
// GGF's TI[] and move times): about three years, finite in every sum.
constexpr double kMaxClockSeconds = 100000000;

// A whole number in [lo, hi] and nothing else (a NUL or a control byte
// anywhere makes it no number).
bool ParseWhole(const std::string& text, long long lo, long long hi, long long& value);
// A finite real number and nothing else.
bool ParseNumber(const std::string& text, double& value);

// `text` for a message: control bytes and DEL as "\xNN", at most `limit`
// bytes of it, "..." after a cut.
std::string Visible(const std::string& text, size_t limit);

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

// The exit status of an engine whose output could not be written.
constexpr int kOutputFailed = 1;

// Writes all of `text` (NUL bytes included) and flushes; false when the
// output failed.
bool WriteOutput(std::FILE* out, const std::string& text);

}  // namespace orv
