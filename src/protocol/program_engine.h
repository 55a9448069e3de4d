#pragma once
// ORVEX's and ORVAN's engine behind the engine interface: each turn goes
// through the move chooser with the program's PlayerKind and its budgets from
// the side's game time and used time, exactly as a program game runs it, so a
// protocol game of theirs searches what a program game searches.

#include <string>

#include "choice/choice_state.h"
#include "engine/engine_interface.h"
#include "game/program.h"

namespace orv {

class ProgramEngine : public Engine {
 public:
  // `logFile` gets the search lines and a line a move (appended; empty: none).
  ProgramEngine(const Program& program, const std::string& logFile);
  std::string Name() const override { return program_.name; }
  std::string Version() const override { return program_.versionDate; }
  // The chooser's move and value in the program's units, the depth its value
  // carries, the nodes, and ORVEX's principal variation when the move is the
  // midgame search's. With a log file the turn ends with a line of its own:
  // ply, engine, side, move, value, nodes and time (ORVAN's engine writes no
  // search lines, so this is all its log holds).
  EngineMove Think(const TurnRequest& request) override;
  // What the search log kept in memory (nothing once a turn has ended).
  const std::string& SearchLogText() const { return choice_.searchLog.captured; }

 private:
  const Program& program_;
  ChoiceState choice_;
};

// ORVEX's principal variation as its search writes it ("F5D6--C3", "--" a
// pass) as a line; empty when the text is no such line.
MoveLine ParseOrvexLine(const std::string& text);

}  // namespace orv
