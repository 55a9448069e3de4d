// othello-tool think: the analysis engine on one position, to a depth or for
// a time, with every move's value on request; figures for measurements.

#include <cstdio>
#include <string>
#include <vector>

#include "analysis_engine/analysis_engine.h"
#include "analysis_engine/time_plan.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "book/book.h"
#include "learned/learned_eval.h"
#include "platform/format.h"
#include "tool_book.h"
#include "tool_common.h"

namespace orv::tool {
namespace {

// Applies only when no time is given. The help text at the end spells out the same 12, so the two
// must change together.
constexpr int kDefaultDepth = 12;

// "pv E6 F4 C3 ..." (a pass PA) on a line.
void PrintLine(const char* head, const std::vector<int>& line) {
  // The separator is dropped for an empty line, so the output is then the bare head with no
  // trailing space.
  std::printf("%s%s%s\n", head, line.empty() ? "" : " ", OffsetLineText(line).c_str());
}

// Options are taken first, then the position from index 1 on, and the check for leftover arguments
// comes last. After that either the book answers and returns early, or the engine is set up and
// searches.
int RunThink(int argc, char** argv) {
  analysis_engine::SearchLimits limits;
  // Zero stands for no time limit and also picks the depth default below: --seconds 5 alone
  // searches up to kFullDepth until time ends it, while --seconds 5 --depth 8 sets both limits.
  const double seconds = TakeRealOption(argc, argv, "seconds", 0, 0, 100000);
  // Without a time, a depth that takes about a second in the midgame.
  limits.maxDepth = static_cast<int>(
      TakeIntOption(argc, argv, "depth", seconds > 0 ? analysis_engine::kFullDepth : kDefaultDepth,
                    1, analysis_engine::kFullDepth));
  limits.handoverEmpties = static_cast<int>(TakeIntOption(
      argc, argv, "exact", analysis_engine::kNoHandover, analysis_engine::kNoHandover, 30));
  limits.allMoves = TakeFlag(argc, argv, "all");
  limits.probcut = TakeFlag(argc, argv, "probcut");
  const int threads = TakeThreads(argc, argv, CoreCount());
  const learned::LearnedEval& eval = TakeLearnedEval(argc, argv);
  const analysis_engine::BookPlay book = TakeBookPlay(argc, argv, true, 0);
  int index = 1;
  Board board;
  Side side;
  TakePosition(argc, argv, index, board, side);
  ExpectNoMoreArguments(argc, argv, index);
  const BitPosition p = ToBits(board, side);
  // The book pointer is tested before it is dereferenced. A position where the side to move must
  // pass goes to the engine even when the book has it.
  if (book.book && book::FindBookEntry(*book.book, p.own, p.opp) && LegalMoves(p.own, p.opp)) {
    // The book answers: its moves with --all, its line and its best move.
    const Seconds start = ReadClock();
    const std::vector<book::BookChoice> choices = book::BookChoices(*book.book, p.own, p.opp);
    if (limits.allMoves)
      for (const book::BookChoice& c : choices)
        std::printf("%s %s %s\n", SquareName(SquareOf(c.square)).c_str(),
                    FormatDiscs(learned::ToDiscs(c.value)).c_str(), c.inBook ? "book" : "leaf");
    PrintLine("pv", book::BookLine(*book.book, p.own, p.opp));
    // The first choice is taken as the best with no comparison, so this relies on BookChoices
    // returning a non-empty list, best first.
    const book::BookChoice& best = choices[0];
    // Fixed zeros for nodes and nps keep the fields in the same order as in the engine's move
    // line.
    std::printf("move %s value %s depth %d book nodes 0 seconds %s nps 0\n",
                SquareName(SquareOf(best.square)).c_str(),
                FormatDiscs(learned::ToDiscs(best.value)).c_str(), best.depth,
                FormatReal(ReadClock() - start, 0, 2).c_str());
    return 0;
  }
  if (seconds > 0) {
    const analysis_engine::MovePlan plan = analysis_engine::PlanFixedTime(seconds);
    limits.softSeconds = plan.softSeconds;
    limits.hardSeconds = plan.hardSeconds;
  }
  // Static storage keeps the engine object off the stack. It must be initialised with the weights
  // and thread count before the search.
  static analysis_engine::AnalysisEngine engine;
  analysis_engine::InitAnalysisEngine(engine, eval, analysis_engine::kDefaultEngineTableBytes,
                                      threads);
  const analysis_engine::SearchResult r =
      analysis_engine::SearchPosition(engine, p.own, p.opp, limits);
  // The all flag is not tested here: whatever the search put in r.moves is printed, and an empty
  // list prints nothing.
  for (const analysis_engine::MoveValue& m : r.moves)
    std::printf("%s %s\n", SquareName(SquareOf(m.square)).c_str(),
                FormatDiscs(learned::ToDiscs(m.value)).c_str());
  PrintLine("pv", r.pv);
  // The search's own no-move marker is mapped to kNoMove first, so SquareOf never receives it.
  const Square move = r.move == kNoSquare ? kNoMove : SquareOf(r.move);
  // The rate is guarded against a zero time: 3000000 nodes in 1.5 seconds give nps 2000000, and 0
  // seconds give 0.
  std::printf("move %s value %s depth %d%s nodes %llu seconds %s nps %.0f\n",
              SquareName(move).c_str(), FormatDiscs(learned::ToDiscs(r.value)).c_str(), r.depth,
              r.exact ? " exact" : "", static_cast<unsigned long long>(r.nodes),
              FormatReal(r.seconds, 0, 2).c_str(), r.seconds > 0 ? r.nodes / r.seconds : 0.0);
  return 0;
}

// A namespace-scope object, so its constructor runs during static initialisation and ties the
// command name to RunThink.
const ToolRegistrar thinkCommand(
    {"think",
     "think POSITION [--depth D] [--seconds S] [--exact E] [--all] [--probcut] [--threads N] "
     "[--book on|off|FILE] [--weights FILE]",
     "the analysis engine's search (to depth D, 12 unless S is given, or for S seconds; the exact "
     "solver from E empty "
     "squares): 'pv E6 F4 C3 ...' (a pass PA), then 'move C4 value V depth D nodes N seconds T "
     "nps R', V in discs for the side to move; --all: every move's value first (before E on one "
     "thread, the same values on any N); "
     "--probcut: the "
     "selective search the protocols use; on N threads (all cores); a position of the opening "
     "book (the shipped orv-book.bin unless named; off: none) is answered from it: 'pv' its line, "
     "the move line with 'book' after the depth, --all its moves tagged book or leaf",
     RunThink});

}  // namespace
}  // namespace orv::tool
