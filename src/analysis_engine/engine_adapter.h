#pragma once
// The analysis engine behind the engine interface, for the protocols and
// matches: each turn plans its time from the caller's limits and searches
// with ProbCut; hints value every move; its values are in discs. It owns its
// engine (table and solver), so any number of them can live side by side.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "analysis_engine/analysis_engine.h"
#include "book/book.h"
#include "engine/engine_interface.h"
#include "learned/learned_eval.h"
#include "platform/search_log.h"

namespace orv::analysis_engine {

constexpr const char* kAnalysisEngineName = "ORV-ANALYSIS";
constexpr const char* kAnalysisEngineVersion = "1";

// The opening book a turn plays from: none, or a book with the randomness
// of its choice (in 1/kEvalScale of a disc; 0: always the best) and the seed
// of its draws.
struct BookPlay {
  std::shared_ptr<const book::Book> book;
  int randomness = 0;
  uint64_t seed = 0;
};

class AnalysisEngineAdapter : public Engine {
 public:
  // `logFile` gets a line a move (appended; empty: none); `threads` search
  // each turn, and Stop() ends all of them, in the exact solver's hand-over
  // too.
  AnalysisEngineAdapter(const learned::LearnedEval& eval, const std::string& logFile,
                        size_t tableBytes = kDefaultEngineTableBytes, int threads = 1);
  std::string Name() const override { return kAnalysisEngineName; }
  std::string Version() const override { return kAnalysisEngineVersion; }
  EngineMove Think(const TurnRequest& request) override;
  std::vector<EngineHint> Hints(const TurnRequest& request, int count) override;
  void Stop() override;
  void ClearStop() override;
  // A position the book holds is answered from it: the turn plays its move
  // (no search), and hints give its moves first, then the search's values
  // of the others.
  void SetBook(const BookPlay& play) { book_ = play; }

 private:
  SearchResult Search(const TurnRequest& request, bool allMoves, Bits excluded = 0);
  void LogMove(const TurnRequest& request, const EngineMove& m);
  AnalysisEngine engine_;
  BookPlay book_;
  SearchLog log_;
};

// A search's principal variation as the interface's line.
MoveLine LineOf(const SearchResult& result);

}  // namespace orv::analysis_engine
