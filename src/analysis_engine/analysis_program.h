#pragma once
// The analysis engine's record for the protocol front-ends and matches, in
// the programs' form (it is no program: no dialog, no tournament files).

#include "game/program.h"

namespace orv {

extern const Program kAnalysisProgram;

}  // namespace orv
