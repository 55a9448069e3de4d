#pragma once
// The match against a GTP engine, reached from the match command.

namespace orv::tool {

// True when argv holds "--opponent".
bool HasOpponentOption(int argc, char** argv);
// match --opponent "COMMAND ARGS" [--engine orvex|orvan] [--games N] [--minutes M]
//       [--opponent-minutes M2] [--openings K] [--seed S] [--games-file FILE] [--jobs J]
int RunOpponentMatch(int argc, char** argv);

}  // namespace orv::tool
