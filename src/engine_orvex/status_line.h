#pragma once
// The first part of a status line of ORVEX's search log, shared by the midgame
// search and the endgame solver: depth ".uroven " column row value nodes time flag.

#include <string>

#include "board/board.h"
#include "platform/format.h"

namespace orv {

inline std::string StatusLinePart(int depth, Square s, double value, unsigned long long nodes,
                                  double elapsed, int complete) {
  std::string t = FormatInt(depth) + ".uroven " + FormatInt(s.column) + " " + FormatInt(s.row);
  t += " " + FormatReal(value, 10, 3) + " " + FormatInt(static_cast<long long>(nodes), 6);
  t += " " + FormatReal(elapsed, 10, 2) + " " + FormatInt(complete);
  return t;
}

}  // namespace orv
