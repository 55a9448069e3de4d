#pragma once
// ORVAN's record of constants, fixed when the program is built.

#include "game/program.h"

namespace orv {

extern const Program kOrvanProgram;

}  // namespace orv
