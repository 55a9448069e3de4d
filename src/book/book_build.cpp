/*
 * Plans the searches that extend the book, runs them in parallel and merges what they find.
 * PlanBookRound and PlanLearning read the book and return jobs, RunBookJobs turns jobs into
 * results, and MergeBookResults enters those and has NegamaxBook recompute the values. The line
 * functions write jobs and results as text and check them on the way back in. Planning needs a
 * book as NegamaxBook leaves it, with sorted entries and values that take in every book child.
 */
#include "book/book_build.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

#include "platform/progress.h"
#include "platform/thread_pool.h"

namespace orv::book {
namespace {

using analysis_engine::AnalysisEngine;

// The solver's table of each job's engine: enough for a solve of 20 empty
// squares on one thread, small enough to clear before every job.
constexpr size_t kJobSolverTableBytes = size_t{16} << 20;

BitPosition StartPosition() {
  Board board;
  Side side;
  StandardPosition(board, side);
  return ToBits(board, side);
}

// Compares opp only when own is equal, a strict order in which two keys match just when both
// boards do. It also fixes the order in which the maps are walked.
struct PositionLess {
  bool operator()(const BitPosition& a, const BitPosition& b) const {
    return a.own != b.own ? a.own < b.own : a.opp < b.opp;
  }
};
template <class T>
using PositionMap = std::map<BitPosition, T, PositionLess>;

BitPosition Canonical(const BookStep& step) { return CanonicalPosition(step.own, step.opp); }

int StepValue(const BookStep& step, const BookEntry& child) {
  return step.sameSide ? child.value : -child.value;
}

// A whole hexadecimal or decimal number of the line, or false.
bool TakeNumber(std::istringstream& in, int base, long long lo, long long hi, long long& value) {
  std::string word;
  // Twenty characters are enough for the longest signed 64-bit decimal, 19 digits and a minus
  // sign.
  if (!(in >> word) || word.empty() || word.size() > 20) return false;
  size_t used = 0;
  try {
    if (base == 16) {
      const unsigned long long v = std::stoull(word, &used, 16);
      // stoull accepts a sign and would turn "-1" into a pattern of all ones, so signed words are
      // refused here.
      if (word[0] == '-' || word[0] == '+') return false;
      value = static_cast<long long>(v);
      if (used != word.size()) return false;
      return true;  // 64-bit patterns: no range
    }
    value = std::stoll(word, &used, 10);
  } catch (...) {
    // stoll and stoull throw on a word without digits and on a number too large for 64 bits; both
    // count as a malformed line.
    return false;
  }
  // `used` stops at the first character that is no digit: "12z" gives 2 against a length of 3 and
  // is refused.
  return used == word.size() && value >= lo && value <= hi;
}

bool AtEnd(std::istringstream& in) {
  std::string rest;
  return !(in >> rest);
}

bool ParseJobHead(std::istringstream& in, BookJob& job) {
  std::string kind;
  long long own = 0, opp = 0;
  if (!(in >> kind) || (kind != "new" && kind != "leaf")) return false;
  if (!TakeNumber(in, 16, 0, 0, own) || !TakeNumber(in, 16, 0, 0, opp)) return false;
  job.fresh = kind == "new";
  job.own = static_cast<Bits>(own);
  job.opp = static_cast<Bits>(opp);
  const BitPosition c = CanonicalPosition(job.own, job.opp);
  // The boards must be disjoint and already canonical, because a merge copies them into an entry
  // unchanged and lookups search for the canonical form.
  return !(job.own & job.opp) && c.own == job.own && c.opp == job.opp;
}

std::string Hex(Bits b) {
  // Sixteen digits and the terminating zero.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, b);
  return text;
}

}  // namespace

std::vector<BookJob> PlanBookRound(const Book& book, const ExpandLimits& limits,
                                   const std::vector<BitPosition>& roots) {
  std::vector<BookJob> jobs;
  for (const BookEntry& e : book.entries) {
    if (!LeafIsStale(book, e)) continue;
    const Bits inBook = BookMovesOf(book, e);
    // With every legal move in the book there is nothing left to search; NegamaxBook drops such a
    // leaf instead.
    if (LegalMoves(e.own, e.opp) & ~inBook) jobs.push_back(BookJob{e.own, e.opp, false, inBook});
  }
  if (limits.maxPositions == 0) return jobs;
  // Ply by ply from the start and the roots: each position of the book
  // reached within the limits, with the least loss of the lines reaching it;
  // the new positions are the leaves of those positions. A move adds one
  // disc, so a position's children are all on the next ply.
  std::vector<PositionMap<int>> plies(61);
  std::vector<BitPosition> starts = roots;
  starts.push_back(StartPosition());
  for (const BitPosition& s : starts)
    if (FindBookEntry(book, s.own, s.opp))
      plies[BookPly(s.own, s.opp)][CanonicalPosition(s.own, s.opp)] = 0;
  std::vector<std::tuple<int, int, Bits, Bits>> candidates;  // loss, ply, position
  for (int level = 0; level < 60; ++level) {
    PositionMap<int>& next = plies[level + 1];
    for (const auto& [position, loss] : plies[level]) {
      // Not null: a position enters `plies` only after a lookup has found it.
      const BookEntry* e = FindBookEntry(book, position.own, position.opp);
      for (Bits legal = LegalMoves(e->own, e->opp); legal; legal &= legal - 1) {
        const int square = LowestSquare(legal);
        const BookStep step = PlayBookStep(e->own, e->opp, square);
        const int ply = BookPly(step.own, step.opp);
        const BookEntry* child = FindBookEntry(book, step.own, step.opp);
        if (child) {
          // With a position worth 40 and a child worth 35 to the mover, the move loses 5. If the
          // line has already lost 8, a budget of 12 refuses it even where the width allows 5.
          const int moveLoss = e->value - StepValue(step, *child);
          // A child at maxPly is not walked further, since its own leaf would lie one ply beyond
          // the limit; a new position at maxPly itself is still accepted below.
          if (ply >= limits.maxPly || moveLoss > limits.width || loss + moveLoss > limits.budget)
            continue;
          const BitPosition c = Canonical(step);
          const auto it = next.find(c);
          // Different move orders can meet in one position. The smaller loss is kept, and it is
          // final before the next level is read because children are written one ply ahead.
          if (it == next.end() || it->second > loss + moveLoss) next[c] = loss + moveLoss;
        } else if (square == e->leafMove) {
          // Reached only when the leaf's position is not in the book, so a stale leaf yields no
          // candidate here.
          const int leafLoss = e->value - e->leafValue;
          if (ply <= limits.maxPly && leafLoss <= limits.width && loss + leafLoss <= limits.budget)
            candidates.emplace_back(loss + leafLoss, ply, Canonical(step).own, Canonical(step).opp);
        }
      }
    }
  }
  // The tuples compare by loss, then ply, then boards, so the cut at maxPositions does not depend
  // on the order of the walk.
  std::sort(candidates.begin(), candidates.end());
  PositionMap<bool> taken;
  for (const auto& [loss, ply, own, opp] : candidates) {
    if (taken.size() == limits.maxPositions) break;
    // Several parents may share a leaf position. The first one met has the least loss, and repeats
    // do not use up maxPositions.
    if (taken.emplace(BitPosition{own, opp}, true).second)
      jobs.push_back(BookJob{own, opp, true, 0});
  }
  return jobs;
}

std::vector<BookJob> PlanLearning(const Book& book, const std::vector<std::vector<int>>& games,
                                  std::vector<BitPosition>& reached) {
  PositionMap<bool> fresh;
  std::vector<BookJob> jobs;
  for (const std::vector<int>& game : games) {
    BitPosition p = StartPosition();
    if (!FindBookEntry(book, p.own, p.opp)) continue;
    reached.push_back(CanonicalPosition(p.own, p.opp));
    bool passDue = false;  // the last step gave the mover the turn again
    for (size_t i = 0; i < game.size(); ++i) {
      const int square = game[i];
      if (square == kNoSquare) {
        // The book's steps take passes themselves; a pass with a move at hand is illegal.
        if (!passDue) break;
        passDue = false;
        continue;
      }
      // The range is tested first, because shifting by a negative count or by 64 and more is
      // undefined.
      if (square < 0 || square > 63 || !(LegalMoves(p.own, p.opp) >> square & 1)) break;
      const BookStep step = PlayBookStep(p.own, p.opp, square);
      passDue = step.sameSide;
      p = BitPosition{step.own, step.opp};
      if (FindBookEntry(book, p.own, p.opp)) {
        reached.push_back(CanonicalPosition(p.own, p.opp));
        continue;
      }
      const BitPosition c = Canonical(step);
      // Games that leave the book at the same position, in any of its images, share one job. The
      // rest of the game is not looked at.
      if (fresh.emplace(c, true).second) jobs.push_back(BookJob{c.own, c.opp, true, 0});
      break;
    }
  }
  return jobs;
}

BookResult RunBookJob(AnalysisEngine& engine, const BookJob& job, const BookSearch& search) {
  analysis_engine::ClearAnalysisEngine(engine);
  analysis_engine::SearchLimits limits;
  limits.maxDepth = search.depth;
  limits.handoverEmpties = search.exactEmpties;
  limits.probcut = true;
  // A new position is searched over all its moves, whatever its job holds in `excluded`.
  limits.excluded = job.fresh ? 0 : job.excluded;
  const analysis_engine::SearchResult r =
      analysis_engine::SearchPosition(engine, job.own, job.opp, limits);
  BookResult result;
  result.job = job;
  result.move = r.move;
  result.value = r.value;
  result.depth = r.depth;
  result.nodes = r.nodes;
  return result;
}

std::vector<BookResult> RunBookJobs(const learned::LearnedEval& eval,
                                    const std::vector<BookJob>& jobs, const BookSearch& search,
                                    int threads, size_t tableBytes, bool showProgress) {
  std::vector<BookResult> results(jobs.size());
  if (jobs.empty()) return results;
  // The count is held between 1 and the number of jobs: 8 threads for 3 jobs make 3 engines, and a
  // request of 0 makes one.
  threads = std::max(1, std::min<int>(threads, static_cast<int>(jobs.size())));
  std::vector<std::unique_ptr<AnalysisEngine>> engines;
  for (int t = 0; t < threads; ++t) {
    engines.push_back(std::make_unique<AnalysisEngine>());
    analysis_engine::InitAnalysisEngine(*engines.back(), eval, tableBytes, 1, kJobSolverTableBytes);
  }
  ProgressBar bar;
  if (showProgress) StartProgress(bar, jobs.size(), "positions");
  ThreadPool pool(threads);
  ParallelFor(pool, jobs.size(), [&](size_t i, int worker) {
    // The slots exist before the work starts and each job writes its own, so results need no lock
    // and keep the jobs' order. One engine per worker keeps searches from sharing a table.
    results[i] = RunBookJob(*engines[worker], jobs[i], search);
    if (showProgress) AdvanceProgress(bar, 1);
  });
  if (showProgress) FinishProgress(bar);
  return results;
}

bool MergeBookResults(Book& target, std::vector<BookResult> results, std::string& error) {
  // Merged into a copy: a refused merge leaves the book as it was.
  Book book = target;
  // Sorting brings results for the same position next to each other, which the duplicate test
  // below needs, and makes the first error reported independent of the order of arrival.
  std::sort(results.begin(), results.end(), [](const BookResult& a, const BookResult& b) {
    return std::tie(a.job.own, a.job.opp, a.job.fresh) <
           std::tie(b.job.own, b.job.opp, b.job.fresh);
  });
  std::vector<BookEntry> added;
  for (size_t i = 0; i < results.size(); ++i) {
    const BookResult& r = results[i];
    const std::string where = "the result for " + Hex(r.job.own) + " " + Hex(r.job.opp);
    // `fresh` is left out of the comparison, so a new and a leaf result for one position also
    // clash.
    if (i > 0 && results[i - 1].job.own == r.job.own && results[i - 1].job.opp == r.job.opp) {
      error = where + ": given twice";
      return false;
    }
    const Bits legal = LegalMoves(r.job.own, r.job.opp);
    // No move is accepted only when neither side can play. A position whose mover must pass is
    // therefore refused with any move and with none.
    const bool moveOk = r.move == kNoSquare ? !legal && !LegalMoves(r.job.opp, r.job.own)
                                            : r.move >= 0 && r.move < 64 && (legal >> r.move & 1);
    if (!moveOk || r.value < -kBookValueLimit || r.value > kBookValueLimit || r.depth < 0 ||
        r.depth > 64) {
      error = where + ": a move, value or depth that cannot be";
      return false;
    }
    BookEntry* e = FindBookEntry(book, r.job.own, r.job.opp);
    if (r.job.fresh) {
      if (e) {
        error = where + ": a new position the book already holds";
        return false;
      }
      BookEntry n;
      n.own = r.job.own;
      n.opp = r.job.opp;
      // The best move is the new entry's leaf, so the search's value serves as the entry's value,
      // its search value and its leaf value alike.
      n.value = n.searchValue = n.leafValue = static_cast<int16_t>(r.value);
      n.depth = n.leafDepth = static_cast<uint8_t>(r.depth);
      n.leafMove = r.move == kNoSquare ? kNoLeaf : static_cast<uint8_t>(r.move);
      // New entries wait in `added`, because appending them to the book at once would break the
      // order that the next lookup relies on.
      added.push_back(n);
    } else {
      if (!e || r.move == kNoSquare) {
        error = where + ": a leaf of a position the book lacks";
        return false;
      }
      // Only the leaf's fields change here; the entry's value follows from them in NegamaxBook.
      e->leafMove = static_cast<uint8_t>(r.move);
      e->leafValue = static_cast<int16_t>(r.value);
      e->leafDepth = static_cast<uint8_t>(r.depth);
    }
  }
  book.entries.insert(book.entries.end(), added.begin(), added.end());
  // This sorts the appended entries in as well as recomputing values, so it must come after the
  // insert and before the book is handed over.
  if (!NegamaxBook(book, error)) return false;
  target = std::move(book);
  return true;
}

std::string JobLine(const BookJob& job) {
  return job.fresh ? "new " + Hex(job.own) + " " + Hex(job.opp)
                   : "leaf " + Hex(job.own) + " " + Hex(job.opp) + " " + Hex(job.excluded);
}

bool ParseJobLine(const std::string& line, BookJob& job) {
  std::istringstream in(line);
  BookJob j;
  if (!ParseJobHead(in, j)) return false;
  if (!j.fresh) {
    long long excluded = 0;
    if (!TakeNumber(in, 16, 0, 0, excluded)) return false;
    j.excluded = static_cast<Bits>(excluded);
    const Bits legal = LegalMoves(j.own, j.opp);
    // The excluded moves must be legal and leave at least one to search: with legal moves 0110,
    // 0010 passes, while 1000 and 0110 are refused.
    if ((j.excluded & ~legal) || !(legal & ~j.excluded)) return false;
  }
  if (!AtEnd(in)) return false;
  // Assigned last, so a refused line leaves the caller's job untouched.
  job = j;
  return true;
}

std::string ResultLine(const BookResult& r) {
  // The excluded moves are not written, so a result read back has them as 0; merging does not use
  // them.
  return (r.job.fresh ? "new " : "leaf ") + Hex(r.job.own) + " " + Hex(r.job.opp) + " " +
         std::to_string(r.move) + " " + std::to_string(r.value) + " " + std::to_string(r.depth) +
         " " + std::to_string(r.nodes);
}

bool ParseResultLine(const std::string& line, BookResult& result) {
  std::istringstream in(line);
  BookResult r;
  long long move = 0, value = 0, depth = 0, nodes = 0;
  // The fields are read in the order ResultLine writes them. Whether the move is legal in the
  // position is left to MergeBookResults.
  if (!ParseJobHead(in, r.job) || !TakeNumber(in, 10, -1, 63, move) ||
      !TakeNumber(in, 10, -kBookValueLimit, kBookValueLimit, value) ||
      !TakeNumber(in, 10, 0, 64, depth) || !TakeNumber(in, 10, 0, INT64_MAX, nodes) || !AtEnd(in))
    return false;
  r.move = static_cast<int>(move);
  r.value = static_cast<int>(value);
  r.depth = static_cast<int>(depth);
  r.nodes = static_cast<uint64_t>(nodes);
  result = r;
  return true;
}

Book NewBook(const learned::LearnedEval& eval, const BookSearch& search,
             const std::string& weights) {
  Book book;
  book.weights = weights;
  // Entries are stored canonically and the merge does not convert them, so the start is
  // canonicalised here.
  const BitPosition c = CanonicalPosition(StartPosition().own, StartPosition().opp);
  const std::vector<BookResult> results =
      RunBookJobs(eval, {BookJob{c.own, c.opp, true, 0}}, search, 1,
                  analysis_engine::kDefaultEngineTableBytes, false);
  std::string error;
  MergeBookResults(book, results, error);  // one new position always fits an empty book
  return book;
}

}  // namespace orv::book
