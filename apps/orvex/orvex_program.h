#pragma once
// ORVEX's record of constants, fixed when the program is built.

#include "game/program.h"

namespace orv {

extern const Program kOrvexProgram;

}  // namespace orv
