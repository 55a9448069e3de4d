/*
 * Carries one game from the console dialog to the final Enter. RunProgram creates the GameState,
 * StartGame fills it and writes the head of the move record, and PlayGame loops over the plies,
 * giving each to PlayTurn or HandlePass. When either returns false, TakeBack has wound back board,
 * history and ply count, and the same side goes again. The move record grows on disk beside this
 * state and is read back at the end, so the order of writes matters.
 */
#include "game/game_loop.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "game/setup_dialog.h"
#include "game/tournament_files.h"
#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/key_codes.h"
#include "platform/layout.h"
#include "platform/palette.h"
#include "platform/random.h"
#include "platform/runtime_error.h"
#include "platform/window.h"
#include "screen/board_display.h"
#include "screen/move_entry.h"

namespace orv {
namespace {

// Restores history slot `slot` into the board. Every two plies undone since
// that board was saved get a back line, so the game record drops them all.
void TakeBack(GameState& game, int slot) {
  game.board = game.history.boards[slot];
  game.history.top = slot - 1;
  const int undone = game.plyCount - game.pliesAtPush[slot];
  // The record's reader drops two plies for each back line. A board saved at ply 4 and restored at
  // ply 6 needs one line; if the human passed in between and it is now ply 8, it needs two.
  const int backLines = std::max(1, (undone + 1) / 2);
  for (int i = 0; i < backLines; ++i) AppendBackLine(game.settings);
  game.plyCount = std::max(0, game.plyCount - 2 * backLines);
  game.lastMove = Square{1, 1};
}

// A turn with at least one legal move; false when it ended in a take-back.
bool PlayTurn(GameState& game, const GameOptions& options) {
  const Side side = game.sideToMove;
  const PlayerKind kind = game.settings.playerKind[side];
  const Seconds start = ReadClock();
  game.turnStart = start;
  // The human's move entry pushes the board into the next slot.
  if (kind == 0 && game.history.top + 1 < static_cast<int>(game.pliesAtPush.size())) {
    // Noted before ChooseMove, since the push happens inside it; the bound keeps the slot within
    // the array.
    game.pliesAtPush[game.history.top + 1] = game.plyCount;
  }
  ChooseMove(game.choice, kind, game.board, side, game.moveMap, game.lastMove, game.usedTime[side],
             game.lastMove, game.moveValue);
  const Seconds now = ReadClock();
  // Charged before the take-back test: TakeBack restores no time, so a turn that is undone still
  // costs its seconds.
  game.usedTime[side] += now - start;
  if (options.turnEnded) options.turnEnded(game);
  if (game.lastMove == kTakeBack) {
    // The top slot holds the board pushed during this very turn, so the one to return to lies
    // below it. HandlePass, where nothing was pushed, takes the top slot itself.
    TakeBack(game, game.history.top - 1);
    return false;
  }
  game.passCount = 0;
  return true;
}

// A side without a move; false when the human took moves back instead.
bool HandlePass(const Program& program, GameState& game) {
  const Square remembered = game.lastMove;
  game.lastMove = kNoMove;
  game.moveValue = 0;
  if (game.settings.playerKind[game.sideToMove] != 0) {
    Beep(200, program.programPassBeepHz);
  } else {
    DrawFrame(remembered.column, remembered.row, 1);
    Text(10 * u, static_cast<int>(8.5 * u), kColourRed, 2, "Hrac nema tah ");
    Beep(100);
    Text(10 * u, 9 * u, kColourWhite, 1, "Stisknete enter ");
    for (;;) {
      const int key = WaitKey();
      if (key == kKeyEnter) break;
      if (key != kKeyBackspace || game.history.top < 1) continue;
      Text(1, 10 * u, kColourYellow, 2, "Chcete opravdu vratit tah ? a/n");
      if (AskYesNo() == 'a') {
        TakeBack(game, game.history.top);
        return false;
      }
      Text(1, 10 * u, kColourWhite, 2, std::string(37, ' ') + "n");
    }
  }
  ++game.passCount;
  return true;
}

void Redraw(const GameState& game) {
  DrawScreen(game.board, game.moveMap, game.discCounts, game.sideToMove, game.lastMove,
             game.usedTime[1], game.usedTime[2], game.settings.playerKind[game.sideToMove]);
}

}  // namespace

int32_t SpeedBenchmark(const Board& board, Side side) {
  const Seconds start = ReadClock();
  int32_t count = 0;
  MoveMap map;
  uint8_t moves = 0;
  Seconds now;
  do {
    ++count;
    GenerateMoveMap(board, side, map, moves);
    now = ReadClock();
  } while (now - start <= 1.0);
  return count;
}

void TransposeBoard(Board& board) {
  for (int i = 1; i <= 7; ++i) {
    // Starting at i + 1 swaps each pair once; a full inner range would swap it back.
    for (int j = i + 1; j <= 8; ++j) std::swap(board.at(i, j), board.at(j, i));
  }
}

void BindGameState(const Program& program, GameState& game) {
  // The clocks, move value and history are handed over as addresses, so the screen sees later
  // changes and `game` must stay in place while anything is drawn. The settings must already be
  // final here.
  ScreenState& s = screenState;
  s.programName = program.name;
  s.opponentName = game.settings.opponentName;
  for (int side = 0; side <= 2; ++side) s.playerKind[side] = game.settings.playerKind[side];
  s.history = &game.history;
  s.usedTime = game.usedTime;
  s.turnStart = &game.turnStart;
  s.moveValue = &game.moveValue;
  s.bestLine = &game.choice.bestLine;
  s.runningClock = program.runningClock;
  s.beepByClock = program.beepByClock;

  game.choice.engineTurn = program.engineTurn;
  game.choice.timeLimit = game.settings.timeLimit;
  game.choice.searchLog.fileName = game.settings.searchLogName;
  game.choice.enterMove = &EnterMove;
}

void StartGame(const Program& program, GameState& game, const GameOptions& options) {
  SetupDialog(program, game.settings, game.board, game.sideToMove);
  game.history.top = 0;
  game.moveValue = 0;
  TextFile moveRecord;
  CreateMoveRecord(moveRecord, game.settings);
  if (options.fixedSeed) {
    SeedRandom(options.seed);
  } else {
    SeedRandomFromClock();
  }
  game.usedTime[1] = game.usedTime[2] = 0;
  game.speedCount = SpeedBenchmark(game.board, game.sideToMove);
  WriteSpeedLine(moveRecord, game.speedCount);
  if (game.settings.startChoice == 2) {
    // This block is written from a row-first board, so it has to precede the transpose. A disc
    // typed in row 3, position 5 is at (3, 5) here and at (5, 3) during play.
    WriteStartPositionBlock(moveRecord, game.board, game.sideToMove);
    TransposeBoard(game.board);
  }
  CloseTextFile(moveRecord);
  game.lastMove = Square{4, 4};
  game.passCount = 0;
  BindGameState(program, game);
}

void PlayGame(const Program& program, GameState& game, const GameOptions& options) {
  for (;;) {
    GenerateMoveMap(game.board, game.sideToMove, game.moveMap, game.moveCount);
    CountDiscs(game.board, game.discCounts);
    Redraw(game);
    const bool ended = game.moveCount > 0 ? PlayTurn(game, options) : HandlePass(program, game);
    if (!ended) continue;  // a take-back: the same side moves again
    // Passes are written too, as column 0 and row 0: ReadMoveRecord recognises the end of the
    // plies by two such lines in a row.
    AppendPlyLine(game.settings, game.lastMove, game.moveValue);
    ++game.plyCount;
    game.sideToMove = Opponent(game.sideToMove);
    if (game.passCount == 2) break;
  }

  Redraw(game);
  Text(10 * u, 10 * u, kColourYellow, 2, "Hra skoncila ");
  // WriteGameRecord reads the move record back and requires the result line, so this must come
  // first.
  AppendResultBlock(game.settings, game.discCounts.black.Discs, game.discCounts.white.Discs);
  WriteGameRecord(game.settings, program);
  while (WaitKey() != kKeyEnter) {
  }
}

int RunProgram(const Program& program, const GameOptions& options) {
  if (options.window) {
    std::string why;
    // Tested ahead of the dialog, so a missing display is reported before any question is asked or
    // file created.
    if (!CheckDisplay(&why)) {
      std::fprintf(stderr, "%s: no graphics display can be opened (%s)\n", program.name,
                   why.c_str());
      return 1;
    }
  }
  auto game = std::make_unique<GameState>();
  StartGame(program, *game, options);
  if (options.window && !OpenGraphics(program.name)) {
    std::fprintf(stderr, "%s: the graphics screen cannot be opened\n", program.name);
    RunShutdownHook();
    return 1;
  }
  PlayGame(program, *game, options);
  if (options.window) CloseGraphics();
  RunShutdownHook();
  return 0;
}

}  // namespace orv
