#pragma once
// The program's main sequence: setup, the head of the move record, the speed
// benchmark, the graphics screen, then the game turn by turn until two passes
// in a row; the result, the game record, and the exit.

#include <array>
#include <cstdint>

#include "board/board.h"
#include "choice/chooser.h"
#include "game/program.h"
#include "game/settings.h"
#include "platform/clock.h"
#include "screen/screen_state.h"

namespace orv {

// Everything the game loop owns for the life of the program.
struct GameState {
  Board board;
  Side sideToMove = 0;
  Square lastMove;                  // (4, 4) at first, (0, 0) a pass, (1, 1) a take-back
  uint8_t passCount = 0;            // consecutive passes, 0..2
  Seconds usedTime[3] = {0, 0, 0};  // [1] black, [2] white
  Seconds turnStart = 0;            // when the current turn went to the move chooser
  double moveValue = 0;             // value of the last ply
  MoveMap moveMap;
  uint8_t moveCount = 0;
  StabilityFeatures discCounts;
  BoardHistory history;  // pushed by the human's move entry
  int32_t speedCount = 0;
  GameSettings settings;
  ChoiceState choice;

  // Ply lines of the move record as the game record counts them (two fewer for
  // every back line), and that count at each history push: a take-back writes
  // one back line per two plies it undoes.
  int plyCount = 0;
  std::array<int, 75> pliesAtPush{};
};

struct GameOptions {
  bool window = true;      // false: no real window (tests draw into the framebuffer only)
  bool fixedSeed = false;  // seed the random generator with `seed`, not the clock
  uint64_t seed = 0;
  // Tests: called after the move chooser returned, before the turn is judged.
  void (*turnEnded)(const GameState& game) = nullptr;
};

// Runs the whole program and returns its exit status (0 after a finished
// game); other ends (Escape, "k", run-time errors) exit from inside.
int RunProgram(const Program& program, const GameOptions& options = {});

// The pieces of the sequence, for tests.
// Start steps up to the closed move record: setup, header, seed, speed,
// the typed-in position written and transposed; lastMove and passCount set.
void StartGame(const Program& program, GameState& game, const GameOptions& options);
// Connects the screen's and the chooser's state to the game's.
void BindGameState(const Program& program, GameState& game);
// Move-map generations of `board` for `side` until more than a second passed.
int32_t SpeedBenchmark(const Board& board, Side side);
// Swaps (i, j) and (j, i) for every i < j: a row-first board becomes column-first.
void TransposeBoard(Board& board);
// The turn loop until two passes in a row, then the end of the game (result,
// game record, the wait for Enter).
void PlayGame(const Program& program, GameState& game, const GameOptions& options);

}  // namespace orv
