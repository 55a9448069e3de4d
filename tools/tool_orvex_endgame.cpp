// ORVEX's endgame solver and one whole engine turn through the move chooser
// from the command line: solve, choose.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "choice/chooser.h"
#include "engine_orvex/endgame.h"
#include "eval/engine_context.h"
#include "eval/eval.h"
#include "orvex_program.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/random.h"
#include "platform/search_log.h"
#include "tool_common.h"

namespace orv::tool {
namespace {

// Finds "--name SECONDS" among argv[1..argc-1], removes both and returns the
// number; `fallback` when the option is absent.
double TakeSeconds(int& argc, char** argv, const char* name, double fallback) {
  const std::string flag = std::string("--") + name;
  for (int i = 1; i < argc; ++i) {
    if (flag != argv[i]) continue;
    if (i + 1 >= argc) BadArguments(flag + " needs a number of seconds");
    char* end = nullptr;
    const double v = std::strtod(argv[i + 1], &end);
    if (end == argv[i + 1] || *end != '\0' || !(v > -1e9 && v < 1e10)) {
      BadArguments(flag + ": '" + argv[i + 1] + "' is no number of seconds");
    }
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    return v;
  }
  return fallback;
}

void PrintResult(Square move, double value, uint64_t nodes, Seconds elapsed) {
  std::printf("move %s value %s nodes %llu seconds %s\n", SquareName(move).c_str(),
              FormatReal(value, 0, 6).c_str(), static_cast<unsigned long long>(nodes),
              FormatReal(elapsed, 0, 2).c_str());
}

int RunSolve(int argc, char** argv) {
  const long long seed = TakeIntOption(argc, argv, "seed", 1, 0, 1LL << 62);
  Seconds endgameBudget = TakeSeconds(argc, argv, "budget", 1e9);
  int index = 1;
  Board board;
  Side side;
  TakePosition(argc, argv, index, board, side);
  ExpectNoMoreArguments(argc, argv, index);

  SeedRandom(static_cast<uint64_t>(seed));
  SearchLog log;
  log.echoToStdout = true;
  Seconds moveBudget = 0;
  std::string bestLine;
  EngineContext context{log, moveBudget, endgameBudget, bestLine};
  MoveMap map;
  uint8_t count;
  GenerateMoveMap(board, side, map, count);
  Square square = kNoMove;
  double value = 0;
  uint8_t complete = 0;
  const Seconds start = ReadClock();
  SolveEndgame(board, side, map, square, value, complete, context);
  PrintResult(square, value, context.nodes, ReadClock() - start);
  return 0;
}

int RunChoose(int argc, char** argv) {
  const long long seed = TakeIntOption(argc, argv, "seed", 1, 0, 1LL << 62);
  const Seconds used = TakeSeconds(argc, argv, "used", 0);
  const Seconds limit = TakeSeconds(argc, argv, "limit", 600);
  int index = 1;
  Board board;
  Side side;
  TakePosition(argc, argv, index, board, side);
  ExpectNoMoreArguments(argc, argv, index);
  MoveMap map;
  uint8_t count;
  GenerateMoveMap(board, side, map, count);
  if (count == 0) BadArguments("the side to move has no legal move");

  InitLineTables();
  SeedRandom(static_cast<uint64_t>(seed));
  ChoiceState state;
  state.program = &kOrvexProgram;
  state.timeLimit = limit;
  state.searchLog.echoToStdout = true;
  Square move = kNoMove;
  double value = 0;
  const Seconds start = ReadClock();
  ChooseMove(state, kOrvexProgram.kind, board, side, map, kNoMove, used, move, value);
  PrintResult(move, value, state.lastNodes, ReadClock() - start);
  return 0;
}

const ToolRegistrar solveCommand({"solve", "solve POSITION [--seed N] [--budget SECONDS]",
                                  "ORVEX's endgame solver for the side to move: its search-log "
                                  "lines, then 'move C4 value V nodes N seconds S'",
                                  RunSolve});
const ToolRegistrar chooseCommand({"choose",
                                   "choose POSITION [--seed N] [--used SECONDS] [--limit SECONDS]",
                                   "one ORVEX engine turn through the move chooser: its "
                                   "search-log lines, then 'move C4 value V nodes N seconds S'",
                                   RunChoose});

}  // namespace
}  // namespace orv::tool
