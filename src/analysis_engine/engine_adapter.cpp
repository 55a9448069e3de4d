#include "analysis_engine/engine_adapter.h"

#include "analysis_engine/time_plan.h"
#include "board/bitboard.h"
#include "platform/format.h"

namespace orv::analysis_engine {
namespace {

// The squares of a line for the log: "f5 d6 pa c3".
std::string LineWords(const MoveLine& line) {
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

MoveLine LineOf(const SearchResult& result) {
  MoveLine line;
  for (int square : result.pv) line.push_back(square == kNoSquare ? kNoMove : SquareOf(square));
  // A root pass leads the line; the interface's line starts with the move.
  if (!line.empty() && line[0] == kNoMove && result.move != kNoSquare) line.erase(line.begin());
  if (line.empty() && result.move != kNoSquare) line.push_back(SquareOf(result.move));
  return line;
}

SearchResult AnalysisEngineAdapter::Search(const TurnRequest& request, bool allMoves) {
  const BitPosition p = ToBits(request.board, request.side);
  const MovePlan plan = PlanTurn(request.limits, request.side, 64 - PopCount(p.own | p.opp));
  SearchLimits limits;
  limits.maxDepth = plan.maxDepth;
  limits.softSeconds = plan.softSeconds;
  limits.hardSeconds = plan.hardSeconds;
  limits.handoverEmpties = plan.handoverEmpties;
  limits.allMoves = allMoves;
  // ProbCut searches much deeper in the same time; it won clearly against
  // the same engine without it at equal time.
  limits.probcut = true;
  return SearchPosition(engine_, p.own, p.opp, limits);
}

EngineMove AnalysisEngineAdapter::Think(const TurnRequest& request) {
  const SearchResult r = Search(request, false);
  EngineMove m;
  m.move = r.move == kNoSquare ? kNoMove : SquareOf(r.move);
  m.value = learned::ToDiscs(r.value);
  m.valueInDiscs = true;
  m.depth = r.depth;
  m.exact = r.exact;
  m.nodes = r.nodes;
  m.seconds = r.seconds;
  m.pv = LineOf(r);
  if (!log_.fileName.empty()) {
    OpenSearchLog(log_);
    LogText(log_, "ply " + std::to_string(request.moves.size() + 1) + ": " + Name() + " " +
                      (request.side == kBlack ? "black " : "white ") + LineWords({m.move}) +
                      ", value " + FormatDiscs(m.value) + ", depth " + std::to_string(m.depth) +
                      (m.exact ? " exact" : "") + ", " + std::to_string(m.nodes) + " nodes, " +
                      FormatReal(m.seconds, 0, 2) + " s, pv " + LineWords(m.pv));
    LogLineEnd(log_);
    CloseSearchLog(log_);
  }
  log_.captured.clear();
  return m;
}

std::vector<EngineHint> AnalysisEngineAdapter::Hints(const TurnRequest& request, int count) {
  const SearchResult r = Search(request, true);
  std::vector<EngineHint> hints;
  for (const MoveValue& v : r.moves) {
    if (static_cast<int>(hints.size()) == count) break;
    SearchResult line;  // the move's own line in LineOf's form
    line.move = v.square;
    line.pv = v.pv;
    EngineHint h{SquareOf(v.square), learned::ToDiscs(v.value), r.depth,
                 LineOf(v.square == r.move ? r : line)};
    hints.push_back(h);
  }
  return hints;
}

void AnalysisEngineAdapter::Stop() { engine_.stop.store(true); }

void AnalysisEngineAdapter::ClearStop() { engine_.stop.store(false); }

}  // namespace orv::analysis_engine
