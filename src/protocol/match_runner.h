#pragma once
// Matches of a program's engine against any GTP engine run as a child
// process: colours alternating, each pair of games from the same opening
// (a listed fair one, or random level plies), every ply checked on our own
// board.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/engine_interface.h"
#include "platform/clock.h"
#include "records/opening_list.h"

namespace orv {

// How far a side may run past its time before it has lost the game; also the
// time the opponent gets for any command but genmove.
constexpr Seconds kOpponentGrace = 5.0;

struct MatchOptions {
  // Our engine, made anew for each game (in the game's own process).
  std::function<std::unique_ptr<Engine>()> makeEngine;
  std::string engineName;             // its name, for the lines before any game
  std::vector<std::string> opponent;  // the opponent's command, argv form
  int games = 2;
  double minutes = 2;          // each side's time for a game
  double opponentMinutes = 0;  // the opponent's, when it differs (time odds); 0: the same
  int openingPlies = 4;        // random plies from the start before the engines play
  // When it holds any: each pair's opening drawn from this list instead
  // (PickListedOpening), named on the match's first line by its file.
  std::vector<ListedOpening> openingList;
  std::string openingListFile;
  uint64_t seed = 1;
  std::string gamesFile;  // a GGF record a line for each game, appended; empty: none
  int jobs = 1;           // games played at the same time
};

struct MatchGame {
  int number = 0;
  Side ourSide = kBlack;
  int blackDiscs = 0, whiteDiscs = 0;  // the result as scored (64-0 for a forfeit)
  Side forfeitSide = 0;                // 0: played to the end
  std::string fault;                   // the line saying why the game ended early
  std::string transcript;              // "f5d6c3...", "pa" for a pass
  Seconds usedTime[3] = {0, 0, 0};
  std::string opponentName;
};

// The opening of game pair `pair`: `plies` random legal plies from the start,
// drawn until ORVEX's shallow search finds the position level (the most level
// of the draws otherwise). Draws from the program's generator.
std::vector<Square> DrawOpening(uint64_t seed, int pair, int plies);

// The opening of game pair `pair` (0-based): from the list when the
// options hold one, else DrawOpening's.
std::vector<Square> PairOpening(const MatchOptions& options, int pair);

// Plays game `number` (1-based; ours is black in the odd games). A game the
// opponent could not even be started for has `fault` set and forfeitSide 0;
// the match stops there.
MatchGame PlayGtpGame(const MatchOptions& options, int number);

// The Elo difference for a score fraction (clamped away from 0 and 1).
double EloFromScore(double score);

// A match's Elo difference with its 95 % interval, all three finite. The score
// (draws half a point) is first held within [1/(2n), 1 - 1/(2n)] of n games,
// so all won or all lost reads as half a game short of it; the interval is
// the Wilson score interval around that score, which stays inside (0, 1).
struct MatchElo {
  double elo = 0, low = 0, high = 0;
};
MatchElo EloOfMatch(double points, int games);
// An Elo figure as the summary prints it: signed whole number, "0" for zero.
std::string EloText(double elo);

// The whole match: a line a game as it ends (in game order), the games file
// (appended to), the summary. Returns the exit status: 0, or 1 when the opponent could not
// be started or the games file not written.
int RunGtpMatch(const MatchOptions& options);

}  // namespace orv
