#pragma once
// Making the book: rounds of a best-first expansion. A round's plan lists
// its jobs, each one search of the analysis engine on one thread over a
// table cleared before it, so a job's result depends on nothing but the job:
// the jobs can be cut into chunks for any number of hosts, and merging their
// results (in the order of the positions) always gives the same book.
//
// A job is a new position (its value and best move, which becomes its leaf)
// or a position of the book whose leaf has just entered the book (its best
// move outside the book, the book's moves excluded). After a merge the
// values are carried back by negamax.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis_engine/analysis_engine.h"
#include "book/book.h"

namespace orv::book {

// The searches behind the book's values.
struct BookSearch {
  int depth = 18;         // plies, with ProbCut, as the engine plays
  int exactEmpties = 20;  // from this many empty squares on, the exact value
};

// Which positions a round adds: reached from the start (and the roots) through moves each
// within `width` of the best of its position, the losses along the line
// adding up to at most `budget` (both in 1/kEvalScale of a disc), the new
// position at most `maxPly` plies from the start; at most `maxPositions`
// of them, the smallest losses first.
struct ExpandLimits {
  int width = 0;
  int budget = 0;
  int maxPly = 0;
  size_t maxPositions = 0;
};

struct BookJob {
  Bits own = 0, opp = 0;  // canonical
  bool fresh = true;      // a new position; else the leaf of one in the book
  Bits excluded = 0;      // a leaf's search leaves out the book's moves
};

struct BookResult {
  BookJob job;
  int move = kNoSquare;  // kNoSquare: the game is over
  int value = 0;
  int depth = 0;
  uint64_t nodes = 0;
};

// A round's jobs: first every stale leaf (in the book's order), then the new
// positions of the expansion, by their loss, ply and position.
// `roots`: more positions the walk starts from besides the start, each at
// no loss (the fair openings of matches, say); those the book lacks are skipped.
std::vector<BookJob> PlanBookRound(const Book& book, const ExpandLimits& limits,
                                   const std::vector<BitPosition>& roots = {});

// The new positions of the games (each a line of moves from the start,
// passes as kNoSquare, stopping at the first illegal one): where each game
// first leaves the book, the position it comes to, once each; `reached`
// gets the book's positions the games pass through (each once per game).
std::vector<BookJob> PlanLearning(const Book& book, const std::vector<std::vector<int>>& games,
                                  std::vector<BitPosition>& reached);

// One job's search: the engine (one thread) is cleared first.
BookResult RunBookJob(analysis_engine::AnalysisEngine& engine, const BookJob& job,
                      const BookSearch& search);

// Runs the jobs on `threads` threads, each with its own engine (of
// `tableBytes`); results in the jobs' order. `progress` (may be null) is
// told after each job.
std::vector<BookResult> RunBookJobs(const learned::LearnedEval& eval,
                                    const std::vector<BookJob>& jobs, const BookSearch& search,
                                    int threads, size_t tableBytes, bool showProgress);

// Adds the results to the book (new positions, new leaves; in the order of
// their positions), then negamax. False with `error` when a result does not
// fit the book (a new position it already holds, a leaf of one it lacks, a
// position twice); the book is then left as it was.
bool MergeBookResults(Book& book, std::vector<BookResult> results, std::string& error);

// The text forms, a line each, hexadecimal positions:
//   "new OWN OPP" / "leaf OWN OPP EXCLUDED"
//   "new OWN OPP MOVE VALUE DEPTH NODES" / "leaf OWN OPP MOVE VALUE DEPTH NODES"
// (MOVE a board offset or -1, VALUE in 1/kEvalScale of a disc).
std::string JobLine(const BookJob& job);
bool ParseJobLine(const std::string& line, BookJob& job);
std::string ResultLine(const BookResult& result);
bool ParseResultLine(const std::string& line, BookResult& result);

// The new book: the start position, searched.
Book NewBook(const learned::LearnedEval& eval, const BookSearch& search,
             const std::string& weights);

}  // namespace orv::book
