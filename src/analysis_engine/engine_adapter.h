#pragma once
// The analysis engine behind the engine interface, for the protocols and
// matches: each turn plans its time from the caller's limits and searches
// with ProbCut; hints value every move; its values are in discs. It owns its
// engine (table and solver), so any number of them can live side by side.

#include <cstddef>
#include <string>

#include "analysis_engine/analysis_engine.h"
#include "engine/engine_interface.h"
#include "learned/learned_eval.h"
#include "platform/search_log.h"

namespace orv::analysis_engine {

constexpr const char* kAnalysisEngineName = "ORV-ANALYSIS";
constexpr const char* kAnalysisEngineVersion = "1";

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

 private:
  SearchResult Search(const TurnRequest& request, bool allMoves);
  AnalysisEngine engine_;
  SearchLog log_;
};

// A search's principal variation as the interface's line.
MoveLine LineOf(const SearchResult& result);

}  // namespace orv::analysis_engine
