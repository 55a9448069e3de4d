#include "analyze_review.h"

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
#include "learned/learned_eval.h"
#include "orvan_program.h"
#include "orvex_program.h"
#include "platform/format.h"
#include "platform/thread_pool.h"

namespace orv::tool {
namespace {

// The program's side from the match title "black - white": the side whose
// name is one of the programs'.
int ProgramSide(const std::string& title) {
  const size_t dash = title.find(" - ");
  if (dash == std::string::npos) return 0;
  auto isProgram = [](const std::string& name) {
    return name == kOrvexProgram.name || name == kOrvanProgram.name;
  };
  const bool black = isProgram(title.substr(0, dash)), white = isProgram(title.substr(dash + 3));
  return black == white ? 0 : black ? kBlack : kWhite;
}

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
            Board& board, std::string& error) {
  auto broken = [&](int line, const std::string& what) {
    error = ShortenMiddle(record.fileName) + ":" + std::to_string(line) + ": " + what;
    return false;
  };
  Side side;
  RecordStart(record, board, side);
  for (const RecordedPly& ply : record.plies) {
    plies.push_back({board, side, &ply});
    const BitPosition p = ToBits(board, side);
    const Bits legal = LegalMoves(p.own, p.opp);
    if (ply.move == kNoMove) {
      if (legal)
        return broken(ply.line,
                      std::string("a pass while ") + SideName(side) + " has a legal move");
    } else {
      if (!(legal & SquareBit(Offset(ply.move.column, ply.move.row))))
        return broken(ply.line,
                      SquareName(ply.move) + " is not a legal move for " + SideName(side));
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
// value at the same depth, in discs.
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
  r.lost = std::max(0, static_cast<int>(std::lround(r.bestValue - r.playedValue)));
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

// The details of a midgame mistake on the ply's own engine: every legal
// move's value as the ply's search scores a root move (the reply to depth -
// 1, full window; the best and the played move's are known) and the line
// the played move leads to.
void DetailMidgameMistake(Worker& w, PlyReview& r) {
  const BitPosition p = ToBits(r.before, r.side);
  const int played = Offset(r.move.column, r.move.row), best = Offset(r.best.column, r.best.row);
  for (Bits moves = LegalMoves(p.own, p.opp); moves; moves &= moves - 1) {
    const int m = LowestSquare(moves);
    uint64_t nodes = 0;
    const double v = m == best     ? r.bestValue
                     : m == played ? r.playedValue
                                   : learned::ToDiscs(analysis_engine::SearchMoveValue(
                                         w.engine, p.own, p.opp, m, r.depth, nodes));
    r.alternatives.push_back({SquareOf(m), v});
  }
  r.playedLine = {r.move};
  if (r.depth > 1) {
    Board after;
    uint8_t ok = 0;
    PlayMove(r.before, r.move.column, r.move.row, r.side, after, ok);
    const BitPosition q = ToBits(after, Opponent(r.side));
    analysis_engine::SearchLimits search;
    search.maxDepth = r.depth - 1;
    const analysis_engine::SearchResult reply =
        analysis_engine::SearchPosition(w.engine, q.own, q.opp, search);
    const std::vector<Square> rest = BestLine(reply);
    r.playedLine.insert(r.playedLine.end(), rest.begin(), rest.end());
  }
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
  if (!Replay(record, info.resultGiven, plies, finalBoard, error)) return false;

  review = GameReview{};
  review.record = record;
  review.info = info;
  review.limits = limits;
  review.programSide = ProgramSide(record.title);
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
      Square reply = kNoMove;  // exact: the best answer to the move played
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
          analysis_engine::ClearAnalysisEngine(worker.engine);
          ReviewMidgamePly(worker.engine, at.board, at.side, limits, r);
        }
        if (limits.detailedMistakes > 0 && IsMistake(r, limits.detailedMistakes)) {
          if (r.exact)
            DetailExactMistake(jobs, worker, r, reply);
          else
            DetailMidgameMistake(worker, r);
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
  while (n > 0 && review.plies[n - 1].move == kNoMove) --n;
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

}  // namespace orv::tool
