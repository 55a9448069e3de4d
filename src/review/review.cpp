#include "review/review.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

#include "analysis/exact_solver.h"
#include "analysis_engine/analysis_engine.h"
#include "analysis_engine/time_plan.h"
#include "board/bitboard.h"
#include "book/book.h"
#include "learned/learned_eval.h"
#include "platform/format.h"
#include "platform/thread_pool.h"

namespace orv::review {
namespace {

// The tables of each worker's solver and engine, cleared before each ply.
constexpr size_t kReviewTableBytes = size_t{16} << 20;

// A ply of the record with the position before it.
struct ReplayedPly {
  Board board;
  Side side;
  const RecordedPly* ply;
};

// The record's plies played by the rules from its start, and the final board.
bool Replay(const MoveRecord& record, bool resultGiven, std::vector<ReplayedPly>& plies,
            Board& board, Side& side, std::string& error) {
  auto broken = [&](int line, const std::string& what) {
    error = ShortenMiddle(record.fileName) + ":" + std::to_string(line) + ": " + what;
    return false;
  };
  RecordStart(record, board, side);
  for (const RecordedPly& ply : record.plies) {
    plies.push_back({board, side, &ply});
    const std::string at = "ply " + std::to_string(plies.size()) + ": ";
    const BitPosition p = ToBits(board, side);
    const Bits legal = LegalMoves(p.own, p.opp);
    if (ply.move == kNoMove) {
      if (legal)
        return broken(ply.line, at + "a pass while " + SideName(side) + " has a legal move");
    } else {
      if (!(legal & SquareBit(Offset(ply.move.column, ply.move.row))))
        return broken(ply.line,
                      at + SquareName(ply.move) + " is not a legal move for " + SideName(side));
      uint8_t ok = 0;
      PlayMove(board, ply.move.column, ply.move.row, side, board, ok);
    }
    side = Opponent(side);
  }
  StabilityFeatures counts;
  CountDiscs(board, counts);
  if (resultGiven &&
      (counts.black.Discs != record.blackDiscs || counts.white.Discs != record.whiteDiscs))
    return broken(record.resultLineNumber, "the result " + std::to_string(record.blackDiscs) +
                                               " : " + std::to_string(record.whiteDiscs) +
                                               " is not the game's " +
                                               std::to_string(counts.black.Discs) + " : " +
                                               std::to_string(counts.white.Discs));
  return true;
}

// The best line of a search, best move first.
std::vector<Square> BestLine(const analysis_engine::SearchResult& result) {
  auto square = [](int m) { return m == kNoSquare ? kNoMove : SquareOf(m); };
  std::vector<Square> line;
  for (int m : result.pv) line.push_back(square(m));
  if (line.empty()) line.push_back(square(result.move));
  return line;
}

// The analysis engine's best move and value at the ply and the played move's
// value at the same depth, in discs (the loss is the caller's).
void ReviewMidgamePly(analysis_engine::AnalysisEngine& engine, const Board& board, Side side,
                      const ReviewLimits& limits, PlyReview& r) {
  const BitPosition p = ToBits(board, side);
  analysis_engine::SearchLimits search;
  search.maxDepth = limits.depth;
  if (limits.seconds > 0) {
    search.maxDepth = analysis_engine::kFullDepth;
    const analysis_engine::MovePlan plan = analysis_engine::PlanFixedTime(limits.seconds);
    search.softSeconds = plan.softSeconds;
    search.hardSeconds = plan.hardSeconds;
  }
  const analysis_engine::SearchResult best =
      analysis_engine::SearchPosition(engine, p.own, p.opp, search);
  r.best = SquareOf(best.move);
  r.line = BestLine(best);
  r.depth = best.depth;
  r.bestValue = learned::ToDiscs(best.value);
  const int x = Offset(r.move.column, r.move.row);
  uint64_t nodes = 0;
  const int played =
      x == best.move ? best.value
                     : analysis_engine::SearchMoveValue(engine, p.own, p.opp, x, best.depth, nodes);
  r.playedValue = learned::ToDiscs(played);
  r.bestDepth = r.playedDepth = r.depth;
}

Square SquareOrPass(int square) { return square == kNoSquare ? kNoMove : SquareOf(square); }

// The book's line from the position (own to move), as squares.
std::vector<Square> BookLineSquares(const book::Book& book, Bits own, Bits opp) {
  std::vector<Square> line;
  for (int m : book::BookLine(book, own, opp)) line.push_back(SquareOrPass(m));
  return line;
}

// The book's choice for the move `square` among `choices`; null when it has
// none.
const book::BookChoice* ChoiceOf(const std::vector<book::BookChoice>& choices, int square) {
  for (const book::BookChoice& c : choices)
    if (c.square == square) return &c;
  return nullptr;
}

// A midgame ply whose position is in the book (`choices` not empty): the
// book's best move, value and line, and the played move's value when the
// book has it (else the search's stays).
void TakeBookValues(const book::Book& book, const std::vector<book::BookChoice>& choices,
                    const BitPosition& p, PlyReview& r) {
  const book::BookChoice* played = ChoiceOf(choices, Offset(r.move.column, r.move.row));
  r.bookMove = played && played->inBook;
  r.leftBook = !r.bookMove;
  r.best = SquareOf(choices.front().square);
  r.bestValue = learned::ToDiscs(choices.front().value);
  r.bestDepth = choices.front().depth;
  r.bestFromBook = true;
  r.line = BookLineSquares(book, p.own, p.opp);
  if (!played) return;
  r.playedValue = learned::ToDiscs(played->value);
  r.playedDepth = played->depth;
  r.playedFromBook = true;
}

// The longest line a mistake shows.
constexpr size_t kMaxLine = 16;

// The exact best line from the position of exact value `value` for `side`,
// to the end of the game or kMaxLine moves: `first`, the best move of the
// solve that found the value, then each side's best move, a pass where the
// side must pass.
std::vector<Square> ExactReviewLine(analysis::ExactSolver& solver, const Board& board, Side side,
                                    Square first, int value) {
  const BitPosition p = ToBits(board, side);
  uint64_t nodes = 0;
  const std::vector<int> line = analysis::ExactLine(
      solver, p.own, p.opp, value, first == kNoMove ? kNoSquare : Offset(first.column, first.row),
      kMaxLine, nodes);
  std::vector<Square> squares;
  for (int x : line) squares.push_back(x == kNoSquare ? kNoMove : SquareOf(x));
  return squares;
}

// One worker's solver and engine. Each ply starts from empty tables, so what
// it finds depends neither on the plies searched before it nor on the number
// of threads. The engine never hands over to its own solver: it has none to
// speak of.
struct Worker {
  analysis::ExactSolver solver;
  analysis_engine::AnalysisEngine engine;
};

// The jobs of a review on the pool's workers, the dearest pending one first
// whenever a worker is free; a running job may add more. Each job added puts
// one task on the pool, which runs whichever job is then the dearest.
struct ReviewJobs {
  struct Job {
    int cost;
    int serial;  // among equal costs, the first added first
    std::function<void(Worker&)> run;
  };
  ThreadPool* pool = nullptr;
  const learned::LearnedEval* eval = nullptr;
  std::vector<std::unique_ptr<Worker>> workers;  // one a pool thread, made when first needed
  std::mutex mutex;
  std::vector<Job> pending;  // a heap, the dearest on top
  int added = 0;
};

bool CheaperJob(const ReviewJobs::Job& a, const ReviewJobs::Job& b) {
  return a.cost != b.cost ? a.cost < b.cost : a.serial > b.serial;
}

void AddJob(ReviewJobs& jobs, int cost, std::function<void(Worker&)> run) {
  {
    std::lock_guard<std::mutex> lock(jobs.mutex);
    jobs.pending.push_back({cost, jobs.added++, std::move(run)});
    std::push_heap(jobs.pending.begin(), jobs.pending.end(), CheaperJob);
  }
  SubmitTask(*jobs.pool, [&jobs](int w) {
    ReviewJobs::Job job;
    {
      std::lock_guard<std::mutex> lock(jobs.mutex);
      std::pop_heap(jobs.pending.begin(), jobs.pending.end(), CheaperJob);
      job = std::move(jobs.pending.back());
      jobs.pending.pop_back();
    }
    // Only this pool thread touches its worker.
    std::unique_ptr<Worker>& worker = jobs.workers[static_cast<size_t>(w)];
    if (!worker) {
      worker = std::make_unique<Worker>();
      analysis::InitExactSolver(worker->solver, kReviewTableBytes);
      worker->solver.eval = jobs.eval;
      analysis_engine::InitAnalysisEngine(worker->engine, *jobs.eval, kReviewTableBytes, 1, 0);
    }
    job.run(*worker);
  });
}

// A job's cost for the order: an exact solve by its empty squares, above
// any search.
int JobCost(bool exact, int empties) { return exact ? 100 + empties : empties; }

// The details of an exact mistake: the exact lines of the best and of the
// played move on the ply's own table (from the best move and from `reply`,
// the best answer to the played move, which the ply's solves found), and
// every other legal move's exact value in a job of its own (the best and the
// played move's are known).
void DetailExactMistake(ReviewJobs& jobs, Worker& w, PlyReview& r, Square reply) {
  const BitPosition p = ToBits(r.before, r.side);
  for (Bits moves = LegalMoves(p.own, p.opp); moves; moves &= moves - 1) {
    const Square m = SquareOf(LowestSquare(moves));
    r.alternatives.push_back({m, m == r.best ? r.bestValue : m == r.move ? r.playedValue : 0});
  }
  for (size_t k = 0; k < r.alternatives.size(); ++k) {
    const Square m = r.alternatives[k].move;
    if (m == r.best || m == r.move) continue;
    AddJob(jobs, JobCost(true, r.empties - 1), [&r, k, m](Worker& other) {
      r.alternatives[k].value = analysis::ExactMoveValue(other.solver, r.before, r.side, m);
    });
  }
  Board after;
  uint8_t ok = 0;
  PlayMove(r.before, r.move.column, r.move.row, r.side, after, ok);
  r.line = ExactReviewLine(w.solver, r.before, r.side, r.best, static_cast<int>(r.bestValue));
  r.playedLine = {r.move};
  const std::vector<Square> rest =
      ExactReviewLine(w.solver, after, Opponent(r.side), reply, -static_cast<int>(r.playedValue));
  r.playedLine.insert(r.playedLine.end(), rest.begin(), rest.end());
}

// The line a search to `depth` finds from the position after `line` (played
// from `board`, `side` to move), appended to it: a book's line goes on past
// the book's end.
void ExtendLine(Worker& w, Board board, Side side, int depth, std::vector<Square>& line) {
  if (depth < 1) return;
  for (Square m : line) {
    uint8_t ok = 0;
    if (m != kNoMove) PlayMove(board, m.column, m.row, side, board, ok);
    side = Opponent(side);
  }
  const BitPosition q = ToBits(board, side);
  analysis_engine::SearchLimits search;
  search.maxDepth = depth;
  const std::vector<Square> rest =
      BestLine(analysis_engine::SearchPosition(w.engine, q.own, q.opp, search));
  line.insert(line.end(), rest.begin(), rest.end());
}

// The details of a midgame mistake on the ply's own engine: every legal
// move's value, the book's where `choices` has it, else as the ply's search
// scores a root move (the reply to depth - 1, full window; the best and the
// played move's are known); a ply the book valued alone lists only the
// book's moves. Then the line the played move leads to: the book's while it
// has one, then the search's to depth - 1 (the review's depth for a ply the
// book valued alone); the book's best line goes on likewise.
void DetailMidgameMistake(Worker& w, const ReviewLimits& limits,
                          const std::vector<book::BookChoice>& choices, PlyReview& r) {
  const BitPosition p = ToBits(r.before, r.side);
  const int played = Offset(r.move.column, r.move.row), best = Offset(r.best.column, r.best.row);
  for (Bits moves = LegalMoves(p.own, p.opp); moves; moves &= moves - 1) {
    const int m = LowestSquare(moves);
    if (const book::BookChoice* c = ChoiceOf(choices, m)) {
      r.alternatives.push_back({SquareOf(m), learned::ToDiscs(c->value), true});
      continue;
    }
    if (m == best && !r.bestFromBook) {
      r.alternatives.push_back({SquareOf(m), r.bestValue});
    } else if (m == played && !r.playedFromBook) {
      r.alternatives.push_back({SquareOf(m), r.playedValue});
    } else if (r.depth > 0) {
      uint64_t nodes = 0;
      r.alternatives.push_back({SquareOf(m), learned::ToDiscs(analysis_engine::SearchMoveValue(
                                                 w.engine, p.own, p.opp, m, r.depth, nodes))});
    }
  }
  const int depth = (r.depth ? r.depth : limits.depth) - 1;
  r.playedLine = {r.move};
  if (r.bookMove) {
    const book::BookStep step = book::PlayBookStep(p.own, p.opp, played);
    if (step.sameSide) r.playedLine.push_back(kNoMove);
    const std::vector<Square> rest = BookLineSquares(*limits.book, step.own, step.opp);
    r.playedLine.insert(r.playedLine.end(), rest.begin(), rest.end());
  }
  ExtendLine(w, r.before, r.side, depth, r.playedLine);
  if (r.bestFromBook) ExtendLine(w, r.before, r.side, depth, r.line);
}

}  // namespace

const char* SideName(Side side) { return side == kBlack ? "black" : "white"; }

bool IsMistake(const PlyReview& ply, int minLost) {
  return ply.move != kNoMove && !ply.given && ply.lost >= minLost && ply.lost > 0;
}

bool ReviewGame(const MoveRecord& record, const GameInfo& info, const ReviewLimits& limits,
                const learned::LearnedEval& eval, bool progress, GameReview& review,
                std::string& error) {
  std::vector<ReplayedPly> plies;
  Board finalBoard;
  Side toMove;
  if (!Replay(record, info.resultGiven, plies, finalBoard, toMove, error)) return false;

  review = GameReview{};
  review.record = record;
  review.info = info;
  review.limits = limits;
  const int total = static_cast<int>(plies.size());
  const int threads = std::clamp(limits.threads, 1, std::max(1, total));
  review.plies.assign(plies.size(), PlyReview{});
  std::mutex progressMutex;
  int finished = 0;
  // The jobs outlive the pool, whose end runs what is still queued.
  ReviewJobs jobs;
  ThreadPool pool(threads);
  jobs.pool = &pool;
  jobs.eval = &eval;
  jobs.workers.resize(static_cast<size_t>(threads));
  // The dearest plies first (the exact ones with the most empty squares),
  // so that no long solve is left to the end.
  for (int i = 0; i < total; ++i) {
    const BitPosition b = ToBits(plies[i].board, plies[i].side);
    const int empties = 64 - PopCount(b.own | b.opp);
    AddJob(jobs, JobCost(empties <= limits.exactEmpties, empties), [&, i, empties](Worker& worker) {
      const ReplayedPly& at = plies[i];
      PlyReview& r = review.plies[i];
      r.number = i + 1;
      r.side = at.side;
      r.move = at.ply->move;
      r.logged = at.ply->value;
      r.given = i < info.givenPlies;
      r.before = at.board;
      r.empties = empties;
      Square reply = kNoMove;                 // exact: the best answer to the move played
      std::vector<book::BookChoice> choices;  // midgame: the book's moves at the ply
      if (r.move != kNoMove) {
        r.exact = r.empties <= limits.exactEmpties;
        if (r.exact) {
          analysis::ClearExactSolver(worker.solver);
          const analysis::ExactResult best = analysis::SolveExact(worker.solver, at.board, at.side);
          r.best = best.move;
          r.line = {best.move};
          r.bestValue = best.value;
          Board after;
          uint8_t ok = 0;
          PlayMove(at.board, r.move.column, r.move.row, at.side, after, ok);
          const analysis::ExactResult answer =
              analysis::SolveExact(worker.solver, after, Opponent(at.side));
          reply = answer.move;
          r.playedValue = -answer.value;
          r.lost = best.value + answer.value;
        } else {
          // The book first: a ply it values alone needs no search; one that
          // leaves it keeps the book's best over the search's.
          const BitPosition p = ToBits(at.board, at.side);
          if (limits.book) choices = book::BookChoices(*limits.book, p.own, p.opp);
          if (!ChoiceOf(choices, Offset(r.move.column, r.move.row))) {
            analysis_engine::ClearAnalysisEngine(worker.engine);
            ReviewMidgamePly(worker.engine, at.board, at.side, limits, r);
          }
          if (!choices.empty()) TakeBookValues(*limits.book, choices, p, r);
          r.lost = std::max(0, static_cast<int>(std::lround(r.bestValue - r.playedValue)));
        }
        if (limits.detailedMistakes > 0 && IsMistake(r, limits.detailedMistakes)) {
          if (r.exact)
            DetailExactMistake(jobs, worker, r, reply);
          else
            DetailMidgameMistake(worker, limits, choices, r);
        }
      }
      if (progress) {
        std::lock_guard<std::mutex> lock(progressMutex);
        std::fprintf(stderr, "\rply %d of %d ", ++finished, total);
      }
    });
  }
  WaitForTasks(pool);
  for (PlyReview& r : review.plies)
    std::stable_sort(r.alternatives.begin(), r.alternatives.end(),
                     [](const MoveDiscs& a, const MoveDiscs& b) { return a.value > b.value; });
  for (const PlyReview& r : review.plies)
    if (r.exact && !review.exactFrom) review.exactFrom = r.number;
  if (progress) std::fprintf(stderr, "\r%*s\r", 24, "");

  StabilityFeatures counts;
  CountDiscs(finalBoard, counts);
  review.finalBoard = finalBoard;
  review.finalScore = FinalScore(counts.black.Discs, counts.white.Discs);
  const BitPosition end = ToBits(finalBoard, toMove);
  review.finished = LegalMoves(end.own, end.opp) == 0 && LegalMoves(end.opp, end.own) == 0;
  review.toMove = toMove;
  if (!review.finished) return true;

  // The result stood fixed from the ply after the last move that gave discs
  // away (a pass changes nothing; a midgame move loses what its search says,
  // to the nearest disc).
  review.fixedFrom = 1;
  for (const PlyReview& r : review.plies)
    if (r.move != kNoMove && !r.given && r.lost > 0) review.fixedFrom = r.number + 1;
  return true;
}

int PlayedPlyCount(const GameReview& review) {
  int n = static_cast<int>(review.plies.size());
  while (review.finished && n > 0 && review.plies[n - 1].move == kNoMove) --n;
  return n;
}

std::vector<double> BlackValues(const GameReview& review) {
  std::vector<double> values;
  double last = 0;
  for (const PlyReview& r : review.plies) {
    if (values.empty()) {
      last = r.move == kNoMove ? 0 : (r.side == kBlack ? r.bestValue : -r.bestValue);
      values.push_back(last);
    }
    if (r.move != kNoMove) last = r.side == kBlack ? r.playedValue : -r.playedValue;
    values.push_back(last);
  }
  if (values.empty()) values.push_back(review.finalScore);
  return values;
}

int ProgramSide(const std::string& title, const std::vector<std::string>& programNames) {
  const size_t dash = title.find(" - ");
  if (dash == std::string::npos) return 0;
  auto isProgram = [&](const std::string& name) {
    return std::find(programNames.begin(), programNames.end(), name) != programNames.end();
  };
  const bool black = isProgram(title.substr(0, dash)), white = isProgram(title.substr(dash + 3));
  return black == white ? 0 : black ? kBlack : kWhite;
}

int LeftBookPly(const GameReview& review, Side side) {
  for (const PlyReview& r : review.plies)
    if (r.side == side && r.leftBook) return r.number;
  return 0;
}

int LastBookMove(const GameReview& review, Side side) {
  int last = 0;
  for (const PlyReview& r : review.plies)
    if (r.side == side && r.bookMove) last = r.number;
  return last;
}

std::string BookSummary(const GameReview& review) {
  std::string plies;
  int count = 0;
  bool inBook = false;
  // The book moves as runs of plies: "1-8, 12".
  for (size_t i = 0; i < review.plies.size(); ++i) {
    const PlyReview& r = review.plies[i];
    inBook = inBook || r.bookMove || r.leftBook;
    if (!r.bookMove) continue;
    ++count;
    if (i > 0 && review.plies[i - 1].bookMove) {
      if (i + 1 < review.plies.size() && review.plies[i + 1].bookMove) continue;
      plies += '-';
    } else if (!plies.empty()) {
      plies += ", ";
    }
    plies += std::to_string(r.number);
  }
  if (!inBook) return "";
  std::string text = "book moves: " + (count == 0   ? std::string("none")
                                       : count == 1 ? "ply " + plies
                                                    : "plies " + plies);
  for (Side s : {kBlack, kWhite}) {
    if (const int left = LeftBookPly(review, s)) {
      text += std::string("; ") + SideName(s) + " left the book at ply " + std::to_string(left) +
              " (" + SquareName(review.plies[left - 1].move) + ")";
    } else if (const int last = LastBookMove(review, s)) {
      text += std::string("; ") + SideName(s) + " played from it to ply " + std::to_string(last);
    }
  }
  return text;
}

}  // namespace orv::review
