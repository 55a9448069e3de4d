/*
 * Answers turn and hint requests from the opening book where it holds the position and otherwise
 * from the search. Both paths turn the request's board into bitboards from the mover's view, and
 * Search turns the request's limits into a time plan and search limits. Results go back as
 * squares, values in discs and lines in which a pass is kNoMove. All calls share one engine, so
 * its table and its stop flag carry over from one request to the next. Whoever starts a request
 * calls ClearStop first.
 */
#include "analysis_engine/engine_adapter.h"

#include "analysis_engine/time_plan.h"
#include "board/bitboard.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace orv::analysis_engine {
namespace {

// The squares of a line for the log: "f5 d6 pa c3".
std::string LineWords(const MoveLine& line) {
  // Spaces go only between moves, so an empty line gives empty text.
  std::string text;
  for (const Square& m : line) {
    if (!text.empty()) text += ' ';
    text += m == kNoMove ? std::string("pa") : LowerSquareName(m);
  }
  return text;
}

}  // namespace

AnalysisEngineAdapter::AnalysisEngineAdapter(const learned::LearnedEval& eval,
                                             const std::string& logFile, size_t tableBytes,
                                             int threads) {
  InitAnalysisEngine(engine_, eval, tableBytes, threads);
  log_.fileName = logFile;
}

// Three cases: a line of pass, f5, d6 with f5 as the result's move becomes f5, d6; when the
// result's move is itself a pass, the leading pass stays; an empty line with a move becomes that
// move alone.
MoveLine LineOf(const SearchResult& result) {
  MoveLine line;
  for (int square : result.pv) line.push_back(square == kNoSquare ? kNoMove : SquareOf(square));
  // A root pass leads the line; the interface's line starts with the move.
  if (!line.empty() && line[0] == kNoMove && result.move != kNoSquare) line.erase(line.begin());
  if (line.empty() && result.move != kNoSquare) line.push_back(SquareOf(result.move));
  return line;
}

SearchResult AnalysisEngineAdapter::Search(const TurnRequest& request, bool allMoves,
                                           Bits excluded) {
  const BitPosition p = ToBits(request.board, request.side);
  // The plan depends on the count of empty squares: with 50 discs on the board it is made for 14.
  const MovePlan plan = PlanTurn(request.limits, request.side, 64 - PopCount(p.own | p.opp));
  SearchLimits limits;
  limits.maxDepth = plan.maxDepth;
  limits.softSeconds = plan.softSeconds;
  limits.hardSeconds = plan.hardSeconds;
  limits.handoverEmpties = plan.handoverEmpties;
  limits.allMoves = allMoves;
  limits.excluded = excluded;
  // ProbCut searches much deeper in the same time; it won clearly against
  // the same engine without it at equal time.
  limits.probcut = true;
  return SearchPosition(engine_, p.own, p.opp, limits);
}

namespace {

// The book's line after `square`, `square` first, as the interface's line.
MoveLine BookMoveLine(const book::Book& b, Bits own, Bits opp, int square, bool inBook) {
  // The step's own and opp belong to whoever moves next. If that is the same side again, the
  // opponent had to pass, and the line needs that pass to keep the turns in order.
  const book::BookStep step = book::PlayBookStep(own, opp, square);
  MoveLine line{SquareOf(square)};
  if (step.sameSide) line.push_back(kNoMove);
  if (inBook)
    for (int x : book::BookLine(b, step.own, step.opp))
      line.push_back(x == kNoSquare ? kNoMove : SquareOf(x));
  return line;
}

}  // namespace

void AnalysisEngineAdapter::LogMove(const TurnRequest& request, const EngineMove& m) {
  if (log_.fileName.empty()) return;
  OpenSearchLog(log_);
  // The ply counts from 1: after 10 moves played, this one is logged as ply 11.
  LogText(log_, "ply " + std::to_string(request.moves.size() + 1) + ": " + Name() + " " +
                    (request.side == kBlack ? "black " : "white ") + LineWords({m.move}) +
                    ", value " + FormatDiscs(m.value) + ", depth " + std::to_string(m.depth) +
                    (m.exact ? " exact" : "") + (m.book ? " book" : "") + ", " +
                    std::to_string(m.nodes) + " nodes, " + FormatReal(m.seconds, 0, 2) + " s, pv " +
                    LineWords(m.pv));
  LogLineEnd(log_);
  CloseSearchLog(log_);
}

EngineMove AnalysisEngineAdapter::Think(const TurnRequest& request) {
  EngineMove m;
  m.valueInDiscs = true;
  const BitPosition p = ToBits(request.board, request.side);
  if (book_.book) {
    const Seconds start = ReadClock();
    const int square = book::PickBookMove(*book_.book, p.own, p.opp, book_.randomness, book_.seed);
    // Without a pick from the book the turn falls through to the search below.
    if (square != kNoSquare) {
      // The pick is only a square, so its value and depth are looked up among the book's choices.
      for (const book::BookChoice& c : book::BookChoices(*book_.book, p.own, p.opp))
        if (c.square == square) {
          m.move = SquareOf(square);
          m.value = learned::ToDiscs(c.value);
          m.depth = c.depth;
          // A depth that reaches the last empty square is the game's result: with 14 empty
          // squares, depth 14 is exact and 13 is not.
          m.exact = c.depth >= 64 - PopCount(p.own | p.opp);
          m.book = true;
          m.pv = BookMoveLine(*book_.book, p.own, p.opp, square, c.inBook);
        }
      m.seconds = ReadClock() - start;
      LogMove(request, m);
      return m;
    }
  }
  const SearchResult r = Search(request, false);
  m.move = r.move == kNoSquare ? kNoMove : SquareOf(r.move);
  m.value = learned::ToDiscs(r.value);
  m.depth = r.depth;
  m.exact = r.exact;
  m.nodes = r.nodes;
  m.seconds = r.seconds;
  m.pv = LineOf(r);
  LogMove(request, m);
  log_.captured.clear();
  return m;
}

std::vector<EngineHint> AnalysisEngineAdapter::Hints(const TurnRequest& request, int count) {
  std::vector<EngineHint> hints;
  const BitPosition p = ToBits(request.board, request.side);
  // The book's moves first, then the search's values of the others.
  Bits inBook = 0;
  if (book_.book)
    for (const book::BookChoice& c : book::BookChoices(*book_.book, p.own, p.opp)) {
      // Choices outside the book are left to the search, which values them afresh.
      if (!c.inBook) continue;
      inBook |= SquareBit(c.square);
      if (static_cast<int>(hints.size()) == count) continue;
      hints.push_back(EngineHint{SquareOf(c.square), learned::ToDiscs(c.value), c.depth,
                                 BookMoveLine(*book_.book, p.own, p.opp, c.square, true), true,
                                 c.games});
    }
  // The search needs at least one legal move that is not excluded, so it must not run when the
  // book covers them all. A position without legal moves also ends here, with no hints.
  if (static_cast<int>(hints.size()) == count || (LegalMoves(p.own, p.opp) & ~inBook) == 0)
    return hints;
  // With the book's moves excluded, the result's best move is the best of the rest, not of the
  // position.
  const SearchResult r = Search(request, true, inBook);
  for (const MoveValue& v : r.moves) {
    // The book's hints count towards the limit: with a count of 3 and two from the book, one
    // searched move is added.
    if (static_cast<int>(hints.size()) == count) break;
    SearchResult line;  // the move's own line in LineOf's form
    line.move = v.square;
    line.pv = v.pv;
    // The best move takes the whole result's line, the others their own.
    EngineHint h{SquareOf(v.square), learned::ToDiscs(v.value), r.depth,
                 LineOf(v.square == r.move ? r : line)};
    hints.push_back(h);
  }
  return hints;
}

// The request under way still returns a move or hints, from what the search has finished.
void AnalysisEngineAdapter::Stop() { engine_.stop.store(true); }

// Neither Think nor Hints resets the flag, so without this call an earlier Stop would also cut the
// next search short.
void AnalysisEngineAdapter::ClearStop() { engine_.stop.store(false); }

}  // namespace orv::analysis_engine
