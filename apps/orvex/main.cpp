// ORVEX: the tournament program with ORVEX's engine.
#include "game/game_loop.h"
#include "orvex_program.h"

int main() { return orv::RunProgram(orv::kOrvexProgram); }
