// The endgame from the command line: ORVEX's endgame solver, or with --exact
// the analysis solver (exact values in discs); and one whole ORVEX engine
// turn through the move chooser: solve, choose.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/exact_solver.h"
#include "board/board.h"
#include "choice/chooser.h"
#include "engine/engine_contract.h"
#include "engine_orvex/endgame.h"
#include "eval/eval.h"
#include "orvex_program.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/random.h"
#include "platform/search_log.h"
#include "tool_common.h"

namespace orv::tool {
namespace {

// The analysis solver: exact value in discs, no search-log lines.
int RunExactSolve(const Board& board, Side side, const learned::LearnedEval* eval, int threads) {
  // The solver and its table live only for this call, so every run starts with nothing carried
  // over from an earlier position.
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, analysis::kDefaultTableBytes, threads);
  solver.eval = eval;
  // The clock starts after InitExactSolver, so the printed seconds cover the solve and leave out
  // setting up the table and threads.
  const Seconds start = ReadClock();
  const analysis::ExactResult r = analysis::SolveExact(solver, board, side);
  const Seconds elapsed = ReadClock() - start;
  std::printf("move %s value %d nodes %llu seconds %s\n", SquareName(r.move).c_str(), r.value,
              static_cast<unsigned long long>(r.nodes), FormatReal(elapsed, 0, 2).c_str());
  return 0;
}

// Each option is taken out of argv before the position is read at index 1, so whatever is left
// over after the position is an error for ExpectNoMoreArguments. An option taken later than
// TakePosition would be mistaken for part of the position.
int RunSolve(int argc, char** argv) {
  const bool exact = TakeFlag(argc, argv, "exact");
  // The analysis solver orders by the learned evaluation unless told to use
  // mobility alone (the values are the same); it draws nothing at random and
  // runs to the end.
  const bool mobilityOrder = TakeFlag(argc, argv, "mobility-order");
  int threads = 1;
  // Options that the chosen solver would not use are refused instead of silently dropped. This has
  // to come before the seed and budget are taken below, because those calls run in both modes and
  // would accept the options; with --exact they can then only yield their defaults.
  if (exact) {
    RefuseIgnoredOption(argc, argv, "budget", "with --exact");
    threads = TakeThreads(argc, argv, CoreCount());
    RefuseIgnoredOption(argc, argv, "seed", "with --exact");
    if (mobilityOrder) RefuseIgnoredOption(argc, argv, "weights", "with --mobility-order");
  } else {
    if (mobilityOrder) BadArguments("solve: --mobility-order has no effect without --exact");
    RefuseIgnoredOption(argc, argv, "weights", "without --exact");
    RefuseIgnoredOption(argc, argv, "threads", "without --exact");
  }
  // The weights are loaded only for the one case that reads them. A null pointer is how
  // RunExactSolve passes on the choice of mobility order.
  const learned::LearnedEval* eval =
      exact && !mobilityOrder ? &TakeLearnedEval(argc, argv) : nullptr;
  // The default is a fixed 1, not the clock, so repeating a command without --seed starts from the
  // same random state.
  const long long seed = TakeIntOption(argc, argv, "seed", 1, 0, 1LL << 62);
  // The default of 1e9 seconds is over 31 years, which in practice means no limit.
  Seconds endgameBudget = TakeRealOption(argc, argv, "budget", 1e9, 0, 1e10);
  int index = 1;
  Board board;
  Side side;
  TakePosition(argc, argv, index, board, side);
  ExpectNoMoreArguments(argc, argv, index);
  if (exact) return RunExactSolve(board, side, eval, threads);

  SeedRandom(static_cast<uint64_t>(seed));
  SearchLog log;
  log.echoToStdout = true;
  Seconds moveBudget = 0;
  std::string bestLine;
  EngineContext context{log, moveBudget, endgameBudget, bestLine};
  MoveMap map;
  uint8_t count;
  GenerateMoveMap(board, side, map, count);
  // These starting values are what the result line shows if the solver sets no move.
  Square square = kNoMove;
  double value = 0;
  uint8_t complete = 0;
  const Seconds start = ReadClock();
  SolveEndgame(board, side, square, value, complete, context);
  PrintEngineResult(square, value, context.nodes, ReadClock() - start);
  return 0;
}

int RunChoose(int argc, char** argv) {
  const long long seed = TakeIntOption(argc, argv, "seed", 1, 0, 1LL << 62);
  const Seconds used = TakeRealOption(argc, argv, "used", 0, 0, 1e10);
  const Seconds limit = TakeRealOption(argc, argv, "limit", 600, -1e9, 1e10);
  int index = 1;
  Board board;
  Side side;
  TakePosition(argc, argv, index, board, side);
  ExpectNoMoreArguments(argc, argv, index);
  MoveMap map;
  uint8_t count;
  GenerateMoveMap(board, side, map, count);
  // RunSolve has no such check; here the chooser picks from map, so it is called only when map
  // holds at least one move.
  if (count == 0) BadArguments("the side to move has no legal move");

  SeedRandom(static_cast<uint64_t>(seed));
  ChoiceState state;
  // The turn function and the kind passed to ChooseMove below both come from kOrvexProgram and
  // must stay a pair from the same program.
  state.engineTurn = kOrvexProgram.engineTurn;
  state.timeLimit = limit;
  state.searchLog.echoToStdout = true;
  Square move = kNoMove;
  double value = 0;
  const Seconds start = ReadClock();
  ChooseMove(state, kOrvexProgram.kind, board, side, map, kNoMove, used, move, value);
  // ChooseMove takes no EngineContext from here, so the node count is read back from the state.
  PrintEngineResult(move, value, state.lastNodes, ReadClock() - start);
  return 0;
}

// Nothing calls RunSolve by name: this object, built during static initialization, hands over the
// command's name, usage, help and function.
const ToolRegistrar solveCommand(
    {"solve",
     "solve POSITION [--seed N] [--budget SECONDS] [--exact [--weights FILE | --mobility-order] "
     "[--threads N]]",
     "ORVEX's endgame solver for the side to move: its search-log "
     "lines, then 'move C4 value V nodes N seconds S'; --exact: the "
     "analysis solver, value in discs, on --threads N (all cores)",
     RunSolve});
const ToolRegistrar chooseCommand({"choose",
                                   "choose POSITION [--seed N] [--used SECONDS] [--limit SECONDS]",
                                   "one ORVEX engine turn through the move chooser: its "
                                   "search-log lines, then 'move C4 value V nodes N seconds S'",
                                   RunChoose});

}  // namespace
}  // namespace orv::tool
