// othello-tool openings: the fair openings of matches. Every opening of K
// plies from the standard start, one a position under the board's
// symmetries, valued by the analysis engine at a fixed depth; those within a
// bound of a draw are printed as a list that match --openings-file reads.

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis_engine/analysis_engine.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "learned/learned_eval.h"
#include "platform/format.h"
#include "platform/progress.h"
#include "platform/thread_pool.h"
#include "records/record_text.h"
#include "tool_common.h"

namespace orv::tool {
namespace {

constexpr int kDefaultPlies = 4;
constexpr int kMaxPlies = 8;
constexpr int kDefaultDepth = 14;
constexpr double kDefaultWithin = 2;
// Each worker's table: the searches are short, and each starts empty.
constexpr size_t kTableBytes = size_t{32} << 20;

struct Opening {
  std::string transcript;
  BitPosition position;  // after it, for the side to move
};

// Every line of `plies` plies from `p` (the side to move owning p.own) whose
// position is new under the symmetries, in the order of the moves' squares;
// a side without a move passes, and a game that ends on the way is no
// opening.
void Enumerate(BitPosition p, const std::string& line, int plies,
               std::set<std::pair<Bits, Bits>>& seen, std::vector<Opening>& openings) {
  if (plies == 0) {
    const BitPosition c = CanonicalPosition(p.own, p.opp);
    if (seen.insert({c.own, c.opp}).second) openings.push_back({line, p});
    return;
  }
  const Bits legal = LegalMoves(p.own, p.opp);
  if (!legal) {
    if (LegalMoves(p.opp, p.own)) Enumerate({p.opp, p.own}, line + "pa", plies - 1, seen, openings);
    return;
  }
  for (Bits moves = legal; moves; moves &= moves - 1) {
    const int x = LowestSquare(moves);
    Enumerate(AfterMove(p.own, p.opp, x), line + TranscriptSquare(SquareOf(x)), plies - 1, seen,
              openings);
  }
}

int RunOpenings(int argc, char** argv) {
  const int plies =
      static_cast<int>(TakeIntOption(argc, argv, "plies", kDefaultPlies, 1, kMaxPlies));
  const int depth = static_cast<int>(TakeIntOption(argc, argv, "depth", kDefaultDepth, 1, 30));
  const double within = TakeRealOption(argc, argv, "within", kDefaultWithin, 0, 64);
  const int jobs = static_cast<int>(TakeIntOption(argc, argv, "jobs", CoreCount(), 1, 256));
  const learned::LearnedEval& eval = TakeLearnedEval(argc, argv);
  ExpectNoMoreArguments(argc, argv, 1);

  // The first ply f5: the other three first moves are its images.
  Board board;
  Side side;
  StandardPosition(board, side);
  const BitPosition start = ToBits(board, side);
  const int f5 = Offset(6, 5);
  std::set<std::pair<Bits, Bits>> seen;
  std::vector<Opening> openings;
  Enumerate(AfterMove(start.own, start.opp, f5), "f5", plies - 1, seen, openings);

  // Each position on one thread from an empty table: the values do not
  // depend on the jobs.
  std::vector<double> values(openings.size());
  std::vector<std::unique_ptr<analysis_engine::AnalysisEngine>> engines(static_cast<size_t>(jobs));
  ProgressBar bar;
  StartProgress(bar, openings.size(), "openings");
  ThreadPool pool(jobs);
  ParallelFor(pool, openings.size(), [&](size_t i, int worker) {
    std::unique_ptr<analysis_engine::AnalysisEngine>& engine = engines[static_cast<size_t>(worker)];
    if (!engine) {
      engine = std::make_unique<analysis_engine::AnalysisEngine>();
      analysis_engine::InitAnalysisEngine(*engine, eval, kTableBytes, 1, 0);
    }
    analysis_engine::ClearAnalysisEngine(*engine);
    analysis_engine::SearchLimits limits;
    limits.maxDepth = depth;
    const BitPosition& p = openings[i].position;
    values[i] =
        learned::ToDiscs(analysis_engine::SearchPosition(*engine, p.own, p.opp, limits).value);
    AdvanceProgress(bar, 1);
  });
  FinishProgress(bar);
  for (size_t i = 0; i < openings.size(); ++i)
    if (std::fabs(values[i]) <= within)
      std::printf("%s %s\n", openings[i].transcript.c_str(), FormatSigned(values[i], 2).c_str());
  return 0;
}

const ToolRegistrar openingsCommand(
    {"openings", "openings [--plies K] [--depth D] [--within DISCS] [--jobs J] [--weights FILE]",
     "every opening of K (4) plies from the start with f5 first, one a position under the board's "
     "symmetries, valued by the analysis engine at depth D (14): those within DISCS (2) of a "
     "draw, a line each 'f5d6c3d3 -0.31' (the value in discs for the side to move), the list "
     "of fair openings that match reads; J searches at a time (all cores), each on one thread",
     RunOpenings});

}  // namespace
}  // namespace orv::tool
