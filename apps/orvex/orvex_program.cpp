/*
 * Defines the constant record through which RunProgram gets OrvexEngineTurn; its four
 * true-or-false settings are the opposite of ORVAN's.
 */
#include "orvex_program.h"

#include "engine_orvex/orvex_turn.h"

namespace orv {

const Program kOrvexProgram{
    .name = "ORVEX",
    .versionDate = "19.1.2001",
    .kind = 16,
    .engineTurn = OrvexEngineTurn,
    .refusesExistingRound = true,
    .eightBitRound = false,
    .runningClock = true,
    .beepByClock = true,
    .programPassBeepHz = 440,
};

}  // namespace orv
