/*
 * Fills in the constant record that main hands to RunProgram, tying the shared game loop to
 * OrvanEngineTurn.
 */
#include "orvan_program.h"

#include "engine_orvan/orvan_search.h"

namespace orv {

const Program kOrvanProgram{
    .name = "ORVAN",
    .versionDate = "15.9.2000",
    .kind = 13,
    .engineTurn = OrvanEngineTurn,
    .refusesExistingRound = false,
    .eightBitRound = true,
    .runningClock = false,
    .beepByClock = false,
    .programPassBeepHz = 660,
};

}  // namespace orv
