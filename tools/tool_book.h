#pragma once
// The opening book's options that several commands share.

#include <cstdint>
#include <string>

#include "analysis_engine/engine_adapter.h"

namespace orv::tool {

// The shipped book's file name (beside the tool, or in share/orv).
constexpr const char* kShippedBookName = "orv-book.bin";

// "--book FILE" (taken from argv), else the shipped book.
std::string TakeBookPath(int& argc, char** argv);

// How the analysis engine plays from the book: "--book on|off|FILE" (absent:
// on when `onByDefault`), "--book-randomness DISCS" (0: always the best) and
// `seed` for its draws. A shipped book that is missing is a warning on
// standard error and no book; a named file that is missing or broken, or a
// broken shipped one, ends the tool with its error (status 2).
analysis_engine::BookPlay TakeBookPlay(int& argc, char** argv, bool onByDefault, uint64_t seed);

}  // namespace orv::tool
