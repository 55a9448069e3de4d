#pragma once
// The first part of a status line of ORVEX's search log, shared by the midgame
// search and the endgame solver: depth ".uroven " column row value nodes time flag.

#include <string>

#include "board/board.h"
#include "platform/format.h"

namespace orv {

inline std::string StatusLinePart(int depth, Square s, double value, unsigned long long nodes,
                                  double elapsed, int complete) {
  // Appended piece by piece: prefixing a literal to a temporary string trips
  // a spurious -Wrestrict warning in GCC 12.
  std::string t = FormatInt(depth);
  t.append(".uroven ").append(FormatInt(s.column)).append(" ").append(FormatInt(s.row));
  t.append(" ").append(FormatReal(value, 10, 3));
  t.append(" ").append(FormatInt(static_cast<long long>(nodes), 6));
  t.append(" ").append(FormatReal(elapsed, 10, 2));
  t.append(" ").append(FormatInt(complete));
  return t;
}

}  // namespace orv
