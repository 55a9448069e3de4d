// ORVAN's search from the command line, and matches of ORVEX's engine against
// ORVAN's through the move chooser.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "choice/choice_state.h"
#include "choice/chooser.h"
#include "engine_orvan/orvan_search.h"
#include "eval/eval.h"
#include "orvan_program.h"
#include "orvex_program.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/random.h"
#include "platform/search_log.h"
#include "tool_common.h"
#include "tool_protocol.h"

namespace orv::tool {
namespace {

int RunOrvan(int argc, char** argv) {
  const long long depth = TakeIntOption(argc, argv, "depth", 15, 1, 60);
  const long long seed = TakeIntOption(argc, argv, "seed", 1, 0, INT64_MAX);
  const double budget = TakeRealOption(argc, argv, "budget", 1e9, 0, 1e9);
  Board board;
  Side side;
  int i = 1;
  TakePosition(argc, argv, i, board, side);
  ExpectNoMoreArguments(argc, argv, i);

  SeedRandom(static_cast<uint64_t>(seed));
  SearchLog log;
  Seconds moveBudget = budget, endgameBudget = 0;
  std::string bestLine;
  EngineContext context{log, moveBudget, endgameBudget, bestLine, static_cast<int>(depth), 0};
  MoveMap map;
  uint8_t count;
  GenerateMoveMap(board, side, map, count);
  Square move;
  double value = 0;
  const Seconds start = ReadClock();
  OrvanSearch(board, side, move, value, context);
  const Seconds seconds = ReadClock() - start;
  PrintEngineResult(move, value, context.nodes, seconds);
  return 0;
}

// One side of a match game: its program, the chooser's state and its clock.
struct MatchPlayer {
  const Program* program = nullptr;
  ChoiceState state;
  Seconds usedTime = 0;
};

// Plays one game from the standard start, every turn through the move chooser
// as the program runs it, each side charged with the real time of its turns.
// Returns false (after a message) when a ply is not a legal move of the side
// or a side that had a move passed.
bool PlayMatchGame(int game, MatchPlayer players[3], Board& board) {
  Side side;
  StandardPosition(board, side);
  int passes = 0;
  int ply = 0;
  Square lastMove = kNoMove;
  while (passes < 2) {
    MoveMap map;
    uint8_t count;
    GenerateMoveMap(board, side, map, count);
    if (count == 0) {
      ++passes;
      lastMove = kNoMove;
      side = Opponent(side);
      continue;
    }
    passes = 0;
    ++ply;
    MatchPlayer& player = players[side];
    player.state.searchLog.captured.clear();
    const Board before = board;
    Square move = lastMove;
    double value = 0;
    const Seconds start = ReadClock();
    ChooseMove(player.state, player.program->kind, board, side, map, lastMove, player.usedTime,
               move, value);
    player.usedTime += ReadClock() - start;

    const std::string where = "match: game " + std::to_string(game) + " ply " +
                              std::to_string(ply) + ": " + player.program->name + " (" +
                              (side == kBlack ? "black" : "white") + ") ";
    const bool onBoard = move.column >= 1 && move.column <= 8 && move.row >= 1 && move.row <= 8;
    if (!onBoard || map.at(move.column, move.row) != 1) {
      std::fprintf(stderr, "othello-tool: %s%s %s with a legal move in %s\n", where.c_str(),
                   onBoard ? "played the illegal square" : "passed as", SquareName(move).c_str(),
                   FormatPosition(before, side).c_str());
      return false;
    }
    Board expected;
    uint8_t legal = 0;
    PlayMove(before, move.column, move.row, side, expected, legal);
    if (!legal || !(expected == board)) {
      std::fprintf(stderr, "othello-tool: %splayed %s but the board is not that move's in %s\n",
                   where.c_str(), SquareName(move).c_str(), FormatPosition(before, side).c_str());
      return false;
    }
    lastMove = move;
    side = Opponent(side);
  }
  return true;
}

int RunMatch(int argc, char** argv) {
  if (HasOpponentOption(argc, argv)) return RunOpponentMatch(argc, argv);
  for (const char* option : {"engine", "weights", "opponent-minutes", "openings", "openings-file",
                             "games-file", "jobs", "threads", "book", "book-randomness"})
    RefuseIgnoredOption(argc, argv, option, "without --opponent");
  const long long games = TakeIntOption(argc, argv, "games", 2, 1, 100000);
  const double minutes = TakeRealOption(argc, argv, "minutes", 2, 0.001, 100000);
  const long long seedOption = TakeIntOption(argc, argv, "seed", -1, 0, INT64_MAX);
  ExpectNoMoreArguments(argc, argv, 1);
  // Without a seed the generator starts from the clock, as in the programs.
  const uint64_t seed = seedOption >= 0 ? static_cast<uint64_t>(seedOption)
                                        : static_cast<uint64_t>(ReadClock() * 100.0);
  SeedRandom(seed);
  std::printf("ORVEX against ORVAN: %lld games, %s minutes a side, seed %llu\n", games,
              FormatReal(minutes, 0, 2).c_str(), static_cast<unsigned long long>(seed));
  std::fflush(stdout);

  int wins = 0, draws = 0, losses = 0;
  int orvexOverTime = 0, orvanOverTime = 0;
  long long discDifference = 0;
  for (int game = 1; game <= games; ++game) {
    // ORVEX has black in the odd games.
    const Program* black = game % 2 == 1 ? &kOrvexProgram : &kOrvanProgram;
    const Program* white = game % 2 == 1 ? &kOrvanProgram : &kOrvexProgram;
    MatchPlayer players[3];
    players[kBlack].program = black;
    players[kWhite].program = white;
    for (Side s : {kBlack, kWhite}) {
      players[s].state.engineTurn = players[s].program->engineTurn;
      players[s].state.timeLimit = minutes * 60.0;
    }
    Board board;
    if (!PlayMatchGame(game, players, board)) return 1;

    StabilityFeatures discs;
    CountDiscs(board, discs);
    const bool orvexIsBlack = black == &kOrvexProgram;
    const int orvexDiscs = orvexIsBlack ? discs.black.Discs : discs.white.Discs;
    const int orvanDiscs = orvexIsBlack ? discs.white.Discs : discs.black.Discs;
    const Seconds orvexTime = players[orvexIsBlack ? kBlack : kWhite].usedTime;
    const Seconds orvanTime = players[orvexIsBlack ? kWhite : kBlack].usedTime;
    const Seconds limit = minutes * 60.0;
    orvexOverTime += orvexTime > limit;
    orvanOverTime += orvanTime > limit;
    if (orvexDiscs > orvanDiscs)
      ++wins;
    else if (orvexDiscs == orvanDiscs)
      ++draws;
    else
      ++losses;
    discDifference += orvexDiscs - orvanDiscs;
    std::printf("game %d: black %s %d, white %s %d; time black %s s, white %s s\n", game,
                black->name, discs.black.Discs, white->name, discs.white.Discs,
                FormatReal(players[kBlack].usedTime, 0, 2).c_str(),
                FormatReal(players[kWhite].usedTime, 0, 2).c_str());
    std::fflush(stdout);
  }
  std::printf(
      "ORVEX: wins %d, draws %d, losses %d; mean disc difference %s; over the time limit: "
      "ORVEX %d, ORVAN %d\n",
      wins, draws, losses, FormatSigned(static_cast<double>(discDifference) / games, 2).c_str(),
      orvexOverTime, orvanOverTime);
  return 0;
}

const ToolRegistrar orvanCommand(
    {"orvan", "orvan POSITION [--depth D] [--seed N] [--budget SECONDS]",
     "ORVAN's search (levels up to D, no time limit unless a budget is given): "
     "move, value, nodes, seconds",
     RunOrvan});
const ToolRegistrar matchCommand(
    {"match",
     "match [--games N] [--minutes M] [--seed S]\n"
     "      match --opponent \"COMMAND ARGS\" [--engine orvex|orvan|analysis] [--weights FILE]\n"
     "            [--games N] [--minutes M] [--opponent-minutes M2] [--openings fair|K]\n"
     "            [--openings-file LIST] [--seed S] [--games-file FILE] [--jobs J] [--threads T]\n"
     "            [--book off|on|FILE] [--book-randomness DISCS]",
     "N games of ORVEX's engine against ORVAN's from the start (or of the engine against the GTP "
     "engine COMMAND, each pair from the same opening, J games at a time: by default one of the "
     "fair openings of LIST, the shipped fair-openings.txt unless named, drawn by seed and pair; "
     "--openings K: K random plies that ORVEX's shallow search finds level), colours "
     "alternating, M minutes a side (M2 for the opponent), the analysis engine on T threads (1): "
     "one line a game and the score; the games appended to FILE as GGF records; the analysis "
     "engine's opening book off unless --book on (the shipped one) or FILE",
     RunMatch});

}  // namespace
}  // namespace orv::tool
