// ORVAN: the tournament program with ORVAN's engine.
#include "game/game_loop.h"
#include "orvan_program.h"

int main() { return orv::RunProgram(orv::kOrvanProgram); }
