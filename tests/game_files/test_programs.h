#pragma once
// The two programs' constant records without an engine: the dialog and the
// tournament files read only their names, dates and switches.

#include "game/program.h"

namespace orv {

inline const Program kOrvex{.name = "ORVEX",
                            .versionDate = "19.1.2001",
                            .kind = 16,
                            .engineTurn = nullptr,
                            .refusesExistingRound = true,
                            .eightBitRound = false,
                            .runningClock = true,
                            .beepByClock = true,
                            .programPassBeepHz = 440};
inline const Program kOrvan{.name = "ORVAN",
                            .versionDate = "15.9.2000",
                            .kind = 13,
                            .engineTurn = nullptr,
                            .refusesExistingRound = false,
                            .eightBitRound = true,
                            .runningClock = false,
                            .beepByClock = false,
                            .programPassBeepHz = 660};

}  // namespace orv
