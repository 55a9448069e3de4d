// ORVEX's midgame search and the engine benchmark from the command line:
// search, bench.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "engine/engine_contract.h"
#include "engine_orvex/midgame.h"
#include "orvex_bench_suite.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/random.h"
#include "platform/search_log.h"
#include "tool_common.h"

namespace orv::tool {
namespace {

// Takes its options out of the arguments before the position is read from index 1, and reads the
// clock directly around the search, so parsing and setup stay out of the printed seconds.
int RunSearch(int argc, char** argv) {
  // The default 0 lies outside the accepted 1 to 15, so a depth of 0 after this call means the
  // option was absent.
  const long long depth = TakeIntOption(argc, argv, "depth", 0, 1, 15);
  if (depth == 0) BadArguments("search: needs --depth D (1..15)");
  const long long seed = TakeIntOption(argc, argv, "seed", 1, 0, 1LL << 62);
  Seconds moveBudget = TakeRealOption(argc, argv, "budget", 1e9, 0, 1e9);
  int index = 1;
  Board board;
  Side side;
  TakePosition(argc, argv, index, board, side);
  ExpectNoMoreArguments(argc, argv, index);

  // The seed is 1 unless given, so repeated runs start the generator from the same state.
  SeedRandom(static_cast<uint64_t>(seed));
  SearchLog log;
  log.echoToStdout = true;
  Seconds endgameBudget = 0;
  std::string bestLine;
  EngineContext context{log, moveBudget, endgameBudget, bestLine, static_cast<int>(depth), 0};
  MoveMap map;
  uint8_t count;
  GenerateMoveMap(board, side, map, count);
  Square move;
  double value;
  const Seconds start = ReadClock();
  MidgameSearch(board, side, move, value, context);
  const Seconds elapsed = ReadClock() - start;
  PrintEngineResult(move, value, context.nodes, elapsed);
  return 0;
}

// The first two columns have the same widths as in the ratio row of RunSuite, which keeps the
// table aligned.
void PrintFigures(const char* what, const char* form, const bench::BenchFigures& f) {
  std::printf("%-30s %-9s %12llu nodes %8.3f s %8.3f M nodes/s\n", what, form,
              static_cast<unsigned long long>(f.nodes), f.seconds, f.NodesPerSecond() / 1e6);
}

// One suite by the engine (the fastest of three runs, as the engine's runs
// are short enough for a busy machine to disturb) and, unless skipped, once by
// the reference; false when their node counts differ, i.e. the engine
// searched another tree.
bool RunSuite(const char* what, bench::BenchFigures (*run)(bool), bool withReference,
              uint64_t& signature) {
  bench::BenchFigures fast = run(false);
  for (int i = 0; i < 2; ++i) {
    const bench::BenchFigures again = run(false);
    // The whole record is replaced, so the nodes and seconds printed come from the same run.
    if (again.seconds < fast.seconds) fast = again;
  }
  PrintFigures(what, "engine", fast);
  // Only the engine's nodes of one run are added, so the signature is the same with or without the
  // reference.
  signature += fast.nodes;
  if (!withReference) return true;
  const bench::BenchFigures ref = run(true);
  PrintFigures(what, "reference", ref);
  // Reference time over engine time: 6 s against 0.5 s prints 12.0x. An engine time of 0 prints
  // 0.0x instead of dividing by zero.
  std::printf("%-30s %-9s %8.1fx\n", what, "ratio",
              fast.seconds > 0 ? ref.seconds / fast.seconds : 0);
  if (ref.nodes != fast.nodes) {
    std::printf("%s: the engine's node count differs from the reference's\n", what);
    return false;
  }
  return true;
}

int RunBench(int argc, char** argv) {
  const bool withReference = !TakeFlag(argc, argv, "no-reference");
  ExpectNoMoreArguments(argc, argv, 1);
  const std::string midgame = "midgame, depth " + std::to_string(bench::kMidgameDepth);
  uint64_t signature = 0;
  bool same = RunSuite(midgame.c_str(), bench::RunMidgameSuite, withReference, signature);
  // The call stands left of && so that the endgame suite runs even after a midgame mismatch; the
  // other way round it would be skipped and its nodes would be lost from the signature.
  same =
      RunSuite("endgame, 12-16 empties", bench::RunEndgameSuite, withReference, signature) && same;
  std::printf("bench signature %llu\n", static_cast<unsigned long long>(signature));
  // A node mismatch in either suite gives exit status 1; with --no-reference nothing is compared
  // and the status is 0.
  return same ? 0 : 1;
}

const ToolRegistrar searchCommand({"search",
                                   "search POSITION --depth D [--seed N] [--budget SECONDS]",
                                   "ORVEX's midgame search to depth D: its search-log lines, then "
                                   "'move C4 value V nodes N seconds S'",
                                   RunSearch});
const ToolRegistrar benchCommand({"bench", "bench [--no-reference]",
                                  "ORVEX's fixed benchmark suite, engine and reference: nodes, "
                                  "seconds, nodes per second, ratio; last line the bench signature",
                                  RunBench});

}  // namespace
}  // namespace orv::tool
