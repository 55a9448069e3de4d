// gtp-positions: positions from another program's games with exact labels,
// for measuring the learned evaluation on play that is not ours. A GTP
// engine plays both sides of each game after a few random opening plies;
// positions it reached in a range of empty squares are sampled and solved
// exactly on all cores.

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "analysis/exact_solver.h"
#include "board/bitboard.h"
#include "platform/child_process.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "platform/random.h"
#include "platform/thread_pool.h"
#include "protocol/gtp_client.h"
#include "records/record_text.h"
#include "tool_common.h"
#include "training/datagen.h"

namespace orv::tool {
namespace {

using learned::LabelledPosition;

// The longest an engine may take over one command.
constexpr Seconds kCommandSeconds = 120;

struct SelfPlayOptions {
  std::vector<std::string> engine;  // argv form
  uint64_t seed = 1;
  int randomPliesLow = 2, randomPliesHigh = 6;
  int lowEmpties = 20, highEmpties = 24;
};

// Game `game`: the engine against itself. Every position it passed with the
// empties in range and a move for the side to move goes to `seen`; false
// with `fault` when the engine failed or played no legal move.
bool PlaySelfGame(const SelfPlayOptions& o, long long game, std::vector<BitPosition>& seen,
                  std::string& fault) {
  RandomStream rng{o.seed * 0x2545F4914F6CDD1Dull ^
                   static_cast<uint64_t>(game + 1) * 0x9E3779B97F4A7C15ull};
  const int randomPlies =
      o.randomPliesLow + static_cast<int>(rng.Below(o.randomPliesHigh - o.randomPliesLow + 1));
  ChildProcess child;
  if (!StartChild(o.engine, child, fault)) return false;
  const auto ask = [&](const std::string& command) {
    return AskGtp(child, command, kCommandSeconds);
  };
  AskGtp(child, "boardsize 8", kCommandSeconds);
  GtpAnswer answer = ask("clear_board");
  bool ok = answer.status == GtpStatus::kOk;
  if (!ok) fault = "clear_board: " + DescribeGtpFailure(answer);
  Bits own = SquareBit(Offset(5, 4)) | SquareBit(Offset(4, 5));  // black to move
  Bits opp = SquareBit(Offset(4, 4)) | SquareBit(Offset(5, 5));
  Side side = kBlack;
  for (int ply = 0; ok; ++ply) {
    const std::string colour = side == kBlack ? "black" : "white";
    Bits legal = LegalMoves(own, opp);
    if (!legal) {
      if (!LegalMoves(opp, own)) break;
      ask("play " + colour + " pass");  // an engine that sees the pass itself may refuse it
      std::swap(own, opp);
      side = Opponent(side);
      continue;
    }
    const int empties = PopCount(~(own | opp));
    if (empties >= o.lowEmpties && empties <= o.highEmpties) seen.push_back({own, opp});
    if (empties <= o.lowEmpties) break;
    int square;
    if (ply < randomPlies) {
      square = NthSquare(legal, static_cast<int>(rng.Below(PopCount(legal))));
      answer = ask("play " + colour + " " + GtpVertex(SquareOf(square)));
      ok = answer.status == GtpStatus::kOk;
      if (!ok) fault = "play: " + DescribeGtpFailure(answer);
    } else {
      answer = ask("genmove " + colour);
      Square move;
      ok = answer.status == GtpStatus::kOk &&
           ParseVertex(answer.text, move) == VertexKind::kSquare &&
           (legal & SquareBit(Offset(move.column, move.row)));
      if (!ok) {
        fault = "genmove " + colour + " at ply " + std::to_string(ply + 1) + ": ";
        if (answer.status != GtpStatus::kOk) {
          fault += DescribeGtpFailure(answer);
        } else {
          fault += Visible(answer.text, kMaxQuotedAnswer);
          fault += " is no legal move";
        }
        break;
      }
      square = Offset(move.column, move.row);
    }
    PlayOnBits(own, opp, square);
    side = Opponent(side);
  }
  if (ok) ask("quit");
  StopChild(child, 1.0);
  return ok;
}

int RunGtpPositions(int argc, char** argv) {
  SelfPlayOptions o;
  const std::string command = TakeTextOption(argc, argv, "engine", "");
  const long long games = TakeIntOption(argc, argv, "games", 10, 1, 1 << 20);
  o.seed = static_cast<uint64_t>(TakeIntOption(argc, argv, "seed", 1, 0, 1LL << 62));
  ParseIntRange(TakeTextOption(argc, argv, "random-plies", "2:6"), o.randomPliesLow,
                o.randomPliesHigh, 0, 60, "--random-plies");
  ParseIntRange(TakeTextOption(argc, argv, "empties", "20:24"), o.lowEmpties, o.highEmpties, 1, 60,
                "--empties");
  const int perGame = static_cast<int>(TakeIntOption(argc, argv, "per-game", 2, 1, 60));
  const int jobs = TakeJobsOption(argc, argv);
  const std::string out = TakeFileOption(argc, argv, "out");
  const learned::LearnedEval& eval = TakeLearnedEval(argc, argv);
  ExpectNoMoreArguments(argc, argv, 1);
  if (out.empty()) BadArguments("gtp-positions: --out FILE");
  std::string why;
  if (command.empty()) BadArguments("gtp-positions: --engine COMMAND");
  if (!SplitCommandLine(command, o.engine, why)) BadArguments("--engine: " + why);
  if (!ProgramExists(o.engine[0])) BadArguments("--engine: " + o.engine[0] + " is no program");

  ThreadPool pool(jobs);
  ProgressBar progress;
  Seconds start = RealSeconds();
  std::vector<std::vector<BitPosition>> byGame(static_cast<size_t>(games));
  std::vector<std::string> faults(byGame.size());
  StartProgress(progress, byGame.size(), "games");
  ParallelFor(pool, byGame.size(), [&](size_t g, int) {
    std::vector<BitPosition> seen;
    if (PlaySelfGame(o, static_cast<long long>(g), seen, faults[g])) {
      // Distinct positions of the game, at random.
      RandomStream rng{o.seed ^ (static_cast<uint64_t>(g) + 1) * 0xC2B2AE3D27D4EB4Full};
      for (int k = 0; k < perGame && !seen.empty(); ++k) {
        const size_t pick = rng.Below(static_cast<uint32_t>(seen.size()));
        byGame[g].push_back(seen[pick]);
        seen.erase(seen.begin() + static_cast<long>(pick));
      }
    }
    AdvanceProgress(progress, 1);
  });
  FinishProgress(progress);
  const Seconds playing = RealSeconds() - start;
  size_t failed = 0;
  for (const std::string& f : faults)
    if (!f.empty() && ++failed <= 3) std::fprintf(stderr, "gtp-positions: %s\n", f.c_str());

  std::vector<LabelledPosition> positions;
  for (const auto& game : byGame)
    for (const BitPosition& p : game) positions.push_back({p.own, p.opp, 0});
  learned::KeepUniquePositions(positions);

  start = RealSeconds();
  std::vector<analysis::ExactSolver> solvers(static_cast<size_t>(PoolThreads(pool)));
  StartProgress(progress, positions.size(), "positions solved");
  ParallelFor(pool, positions.size(), [&](size_t i, int worker) {
    analysis::ExactSolver& solver = solvers[static_cast<size_t>(worker)];
    if (solver.table.slots.empty()) {
      analysis::InitExactSolver(solver);
      solver.eval = &eval;
    }
    positions[i].value =
        static_cast<float>(analysis::SolveExact(solver, positions[i].own, positions[i].opp).value);
    AdvanceProgress(progress, 1);
  });
  FinishProgress(progress);
  const Seconds solving = RealSeconds() - start;

  std::string text;
  for (const LabelledPosition& p : positions) text += learned::FormatLabelled(p);
  if (!WriteFileWhole(out, text)) BadArguments(out + ": cannot be written");
  std::fprintf(stderr,
               "gtp-positions: %lld games (%zu failed) in %.1f s, %zu positions solved in %.1f s "
               "on %d jobs\n",
               games, failed, playing, positions.size(), solving, jobs);
  return failed == static_cast<size_t>(games) ? 1 : 0;
}

const ToolRegistrar gtpPositionsCommand(
    {"gtp-positions",
     "gtp-positions --engine COMMAND --out FILE [--games N] [--seed S] [--random-plies LO:HI] "
     "[--empties LO:HI] [--per-game K] [--jobs J] [--weights FILE]",
     "plays the GTP engine COMMAND against itself from N openings of LO..HI random plies and "
     "writes K of the positions of each game with LO..HI empty squares (20:24), unique under the "
     "board's symmetries, with their exact values (the solver ordered by --weights) as a data "
     "file",
     RunGtpPositions});

}  // namespace
}  // namespace orv::tool
