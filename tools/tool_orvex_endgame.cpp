// The endgame from the command line: ORVEX's endgame solver, or with --exact
// the analysis solver (exact values in discs); and one whole ORVEX engine
// turn through the move chooser: solve, choose.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "analysis/exact_solver.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "choice/chooser.h"
#include "engine/engine_contract.h"
#include "engine_orvex/endgame.h"
#include "eval/eval.h"
#include "orvex_program.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/progress.h"
#include "platform/random.h"
#include "platform/search_log.h"
#include "tool_common.h"

namespace orv::tool {
namespace {

int EmptySquares(const Board& board) {
  int empty = 0;
  for (int column = 1; column <= 8; ++column)
    for (int row = 1; row <= 8; ++row) empty += board.at(column, row) == kEmpty;
  return empty;
}

// The exact line from a solved position as `think` prints it ("pv E6 F4 PA
// ..."): a best move at the known value ply by ply, the value turning with the
// side to move, a pass as PA, to the end of the game.
std::string ExactLineText(analysis::ExactSolver& solver, const Board& board, Side side, int value,
                          Square first) {
  const BitPosition p = ToBits(board, side);
  const int at = first == kNoMove ? kNoSquare : Offset(first.column, first.row);
  uint64_t nodes = 0;
  std::string pv = "pv";
  for (int square : analysis::ExactLine(solver, p.own, p.opp, value, at, 64, nodes))
    pv += square == kNoSquare ? std::string(" PA") : ' ' + SquareName(SquareOf(square));
  return pv;
}

// The analysis solver: exact value in discs, its line, no search-log lines;
// on a terminal the time elapsed while it runs.
int RunExactSolve(const Board& board, Side side, const learned::LearnedEval* eval, int threads) {
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, analysis::kDefaultTableBytes, threads);
  solver.eval = eval;
  ElapsedLine progress;
  StartElapsedLine(progress, "solve --exact: " + std::to_string(EmptySquares(board)) +
                                 " empty squares on " + std::to_string(threads) + " threads");
  const Seconds start = ReadClock();
  const analysis::ExactResult r = analysis::SolveExact(solver, board, side);
  const Seconds elapsed = ReadClock() - start;
  const std::string pv = ExactLineText(solver, board, side, r.value, r.move);
  StopElapsedLine(progress);
  std::printf("%s\n", pv.c_str());
  std::printf("move %s value %d nodes %llu seconds %s\n", SquareName(r.move).c_str(), r.value,
              static_cast<unsigned long long>(r.nodes), FormatReal(elapsed, 0, 2).c_str());
  return 0;
}

// ORVEX's solver takes about a second at 16 empty squares on one core and
// some five times as long for each square more (measured on three positions
// each, AMD EPYC: 0.1 to 1.5 s at 16, 1.7 to 50 s at 18); in play it never
// gets more than 16.
constexpr int kOrvexSolverSquares = 16;
constexpr double kSecondsAt16 = 1;
constexpr double kGrowthPerSquare = 5;
// Past this many squares (days of work) the solve is refused unless a
// --budget bounds it.
constexpr int kOrvexRefusedSquares = 24;

std::string RoughDuration(double seconds) {
  char text[64];
  if (seconds < 120)
    std::snprintf(text, sizeof text, "%.0f seconds", seconds);
  else if (seconds < 2 * 3600)
    std::snprintf(text, sizeof text, "%.0f minutes", seconds / 60);
  else if (seconds < 2 * 86400)
    std::snprintf(text, sizeof text, "%.0f hours", seconds / 3600);
  else
    std::snprintf(text, sizeof text, "%.0f days", seconds / 86400);
  return text;
}

// What ORVEX's solver's value says, in discs for the side to move. Its values
// are 100 a disc (the final disc difference, the empty squares to the
// winner) with the number of empty squares in the fifth and sixth decimals; a
// pass that ran to the end makes the value exact, an abandoned one leaves the
// best it had proved (a lower bound) or nothing.
std::string EndgameValueText(double value, uint8_t complete, Square move, Side side, int empty) {
  const char* who = side == kBlack ? "X" : "O";
  const int discs = static_cast<int>(std::lround(value / 100));
  const std::string unit = " (value " + FormatReal(value, 0, 6) + ": 100 a disc, tagged with the " +
                           std::to_string(empty) + " empty squares)";
  const std::string margin =
      std::to_string(std::abs(discs)) + (std::abs(discs) == 1 ? " disc" : " discs");
  if (complete) {
    const std::string outcome = discs > 0   ? std::string(who) + " wins by " + margin
                                : discs < 0 ? std::string(who) + " loses by " + margin
                                            : std::string("a draw");
    return "result exact: " + outcome + unit;
  }
  if (move == kNoMove) return "result none: the budget ran out before a move was proved";
  const std::string bound = discs > 0   ? std::string(who) + " wins by at least " + margin
                            : discs < 0 ? std::string(who) + " loses by at most " + margin
                                        : std::string(who) + " draws at least";
  return "result bound: the budget ran out; " + bound + unit;
}

int RunSolve(int argc, char** argv) {
  const bool exact = TakeFlag(argc, argv, "exact");
  const bool budgetGiven = HasOption(argc, argv, "budget");
  // The analysis solver orders by the learned evaluation unless told to use
  // mobility alone (the values are the same); it draws nothing at random and
  // runs to the end.
  const bool mobilityOrder = TakeFlag(argc, argv, "mobility-order");
  int threads = 1;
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
  const learned::LearnedEval* eval =
      exact && !mobilityOrder ? &TakeLearnedEval(argc, argv) : nullptr;
  const long long seed = TakeIntOption(argc, argv, "seed", 1, 0, 1LL << 62);
  Seconds endgameBudget = TakeRealOption(argc, argv, "budget", 1e9, 0, 1e10);
  int index = 1;
  Board board;
  Side side;
  TakePosition(argc, argv, index, board, side);
  ExpectNoMoreArguments(argc, argv, index);
  if (exact) return RunExactSolve(board, side, eval, threads);

  const int empty = EmptySquares(board);
  if (empty > kOrvexSolverSquares) {
    const std::string rough =
        RoughDuration(kSecondsAt16 * std::pow(kGrowthPerSquare, empty - kOrvexSolverSquares));
    const std::string what = "solve: " + std::to_string(empty) +
                             " empty squares: ORVEX's solver (16 or fewer in play) needs some " +
                             rough + " here";
    if (empty > kOrvexRefusedSquares && !budgetGiven)
      BadArguments(what + "; give --budget SECONDS, or use --exact");
    std::fprintf(stderr, "othello-tool: %s%s\n", what.c_str(),
                 budgetGiven ? "" : " (--budget SECONDS bounds it; --exact is far faster)");
  }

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
  SolveEndgame(board, side, square, value, complete, context);
  const Seconds elapsed = ReadClock() - start;
  std::printf("%s\n", EndgameValueText(value, complete, square, side, empty).c_str());
  PrintEngineResult(square, value, context.nodes, elapsed);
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

const ToolRegistrar solveCommand(
    {"solve",
     "solve POSITION [--seed N] [--budget SECONDS] [--exact [--weights FILE | --mobility-order] "
     "[--threads N]]",
     "ORVEX's endgame solver for the side to move: its search-log lines, 'result exact: X "
     "wins by 4 discs (...)' (or a bound, or none when --budget ran out), then 'move C4 value V "
     "nodes N seconds S', V 100 a disc tagged with the empty squares; past 16 empty squares a "
     "warning of the time, past 24 refused without --budget; --exact: the analysis solver, "
     "'pv C4 ...' (a pass PA), then the move line with V in discs, on --threads N (all cores)",
     RunSolve});
const ToolRegistrar chooseCommand({"choose",
                                   "choose POSITION [--seed N] [--used SECONDS] [--limit SECONDS]",
                                   "one ORVEX engine turn through the move chooser: its "
                                   "search-log lines, then 'move C4 value V nodes N seconds S'",
                                   RunChoose});

}  // namespace
}  // namespace orv::tool
