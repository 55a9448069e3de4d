// ORVAN's search from the command line, and matches of ORVEX's engine against
// ORVAN's through the move chooser.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "engine_orvan/orvan_search.h"
#include "eval/eval.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/random.h"
#include "platform/search_log.h"
#include "tool_common.h"

namespace orv::tool {
namespace {

// Finds "--name VALUE" among argv[1..argc-1], removes both from argv and
// returns VALUE as a real in [lo, hi]; `fallback` when the option is absent.
double TakeRealOption(int& argc, char** argv, const char* name, double fallback, double lo,
                      double hi) {
  const std::string flag = std::string("--") + name;
  for (int i = 1; i < argc; ++i) {
    if (flag != argv[i]) continue;
    if (i + 1 >= argc) BadArguments(flag + ": missing value");
    char* end = nullptr;
    const double v = std::strtod(argv[i + 1], &end);
    if (end == argv[i + 1] || *end != '\0' || !(v >= lo && v <= hi)) {
      BadArguments(flag + ": bad value " + argv[i + 1]);
    }
    for (int j = i; j + 2 < argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    return v;
  }
  return fallback;
}

int RunOrvan(int argc, char** argv) {
  const long long depth = TakeIntOption(argc, argv, "depth", 15, 1, 60);
  const long long seed = TakeIntOption(argc, argv, "seed", 1, 0, INT64_MAX);
  const double budget = TakeRealOption(argc, argv, "budget", 1e9, -1e9, 1e9);
  Board board;
  Side side;
  int i = 1;
  TakePosition(argc, argv, i, board, side);
  ExpectNoMoreArguments(argc, argv, i);

  InitLineTables();
  SeedRandom(static_cast<uint64_t>(seed));
  SearchLog log;
  Seconds moveBudget = budget, endgameBudget = 0;
  std::string bestLine;
  EngineContext context{log, moveBudget, endgameBudget, bestLine, static_cast<int>(depth), 0};
  MoveMap map;
  uint8_t count;
  GenerateMoveMap(board, side, map, count);
  Square move;
  double value = 0;
  const Seconds start = ReadClock();
  OrvanSearch(board, side, map, move, value, context);
  const Seconds seconds = ReadClock() - start;
  std::printf("move %s value %s nodes %llu seconds %s\n", SquareName(move).c_str(),
              FormatReal(value, 0, 6).c_str(), static_cast<unsigned long long>(context.nodes),
              FormatReal(seconds, 0, 2).c_str());
  return 0;
}

const ToolRegistrar orvanCommand(
    {"orvan", "orvan POSITION [--depth D] [--seed N] [--budget SECONDS]",
     "ORVAN's search (levels up to D, no time limit unless a budget is given): "
     "move, value, nodes, seconds",
     RunOrvan});

}  // namespace
}  // namespace orv::tool
