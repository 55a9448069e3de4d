#pragma once
// Helpers for the board tests: boards from text and the number of random
// positions per differential test.

#include <string>

#include "board/board.h"

namespace orv::test {

// Eight rows of eight characters, row 1 first, columns A..H left to right:
// X black, O white, anything else empty.
inline Board BoardFromRows(const std::string& rows) {
  Board b;
  int i = 0;
  for (char ch : rows) {
    if (ch == ' ' || ch == '\n') continue;
    const int row = i / 8 + 1, column = i % 8 + 1;
    b.at(column, row) = ch == 'X' ? kBlack : ch == 'O' ? kWhite : kEmpty;
    ++i;
  }
  return b;
}

// Random positions per differential test (the sanitizer build runs them all
// too, in a few seconds).
inline int RandomPositions() { return 100000; }

}  // namespace orv::test
