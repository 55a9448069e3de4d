#include "analysis_engine/analysis_program.h"

#include "analysis_engine/engine_turn.h"

namespace orv {

// Any engine kind but the human's (0) and the two programs' own.
constexpr PlayerKind kAnalysisEngineKind = 20;

const Program kAnalysisProgram{
    .name = "ORV-ANALYSIS",
    .versionDate = "1",
    .kind = kAnalysisEngineKind,
    .engineTurn = analysis_engine::AnalysisEngineTurn,
    .refusesExistingRound = false,
    .eightBitRound = false,
    .runningClock = false,
    .beepByClock = false,
    .programPassBeepHz = 0,
};

}  // namespace orv
