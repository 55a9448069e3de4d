#pragma once
// The learned pipeline's data: games from random openings played by a noisy
// shallow search, positions sampled from them and labelled (exact values from
// the analysis solver, or a search over phases already fitted) and written
// to data files (data_file.h), and the errors of an evaluation against such
// labels.
//
// Every game draws from its own random stream, seeded by the seed and the
// game's number, so the data depends on the options only: not on the number
// of threads, nor on which chunk of games a run makes first.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/exact_solver.h"
#include "learned/learned_eval.h"
#include "training/data_file.h"
#include "training/training.h"

namespace orv {
struct ProgressBar;
struct ThreadPool;
}  // namespace orv
namespace orv::analysis_engine {
struct AnalysisEngine;
}  // namespace orv::analysis_engine

namespace orv::learned {

// Who plays datagen's games (--players and --opponent):
//   kShallow: a noisy shallow search over playEval on both sides;
//   kEngine: the analysis engine on both sides;
//   kEngineAndOpponent: the engine against the other program on one side
//     (black in even-numbered games, white in odd ones);
//   kProgram: the other program on both sides, its own games.
enum class DatagenPlayers { kShallow, kEngine, kEngineAndOpponent, kProgram };

// Which program the other program is. kBoth: ORVEX in the games numbered 0
// and 1 modulo 4, ORVAN in the others, so that each plays both colours.
enum class OtherProgram { kNone, kOrvex, kOrvan, kBoth };

struct DatagenOptions {
  uint64_t seed = 1;
  long long firstGame = 0, games = 10;    // the games' numbers: firstGame .. firstGame + games - 1
  int lowEmpties = 14, highEmpties = 20;  // the positions sampled
  int perGame = 1;                        // positions sampled from a game, at distinct empties
  int playDepth = 2;
  double noise = 2;  // discs of uniform noise on each root move of the players
  DatagenPlayers players = DatagenPlayers::kShallow;
  // The analysis engine as a player searches every root move to playDepth
  // and chooses among them at random, a move of value v with a weight of
  // exp((v - best) / temperature), v in discs: near-best moves, so that the
  // games stay near balance; at temperature 0 it plays its best move (one
  // search, not one of every move). Any games but the shallow search's keep their
  // positions unique under the board's symmetries (the first of the run kept).
  double temperature = 1;
  // The other program (kEngineAndOpponent, kProgram; kNone otherwise):
  // ORVEX's midgame search or ORVAN's search to opponentDepth plies, without
  // a time limit, its ties drawn from the game's own stream. Its evaluation
  // is not the learned one, so its games hold mistakes the engine's own never
  // show.
  OtherProgram opponent = OtherProgram::kNone;
  int opponentDepth = 4;
  // Above 1: only positions held out under this share (IsHeldOut) are
  // sampled, for measurements on positions no fit trains on.
  int heldOutEvery = 0;
  int randomPliesLow = 2, randomPliesHigh = 10;  // random moves that open a game
  // Weaker plies after the random ones, with any players: the analysis
  // engine at openingDepth and openingTemperature plays both sides for so
  // many plies, drawn from this range, before the game's own players take
  // over. With labels of play these plies are the opening too, so that the
  // kept positions are strong play out of a weaker player's positions. A
  // range of 0:0 draws nothing: the games are those of the random opening
  // alone, as before the option.
  int openingPliesLow = 0, openingPliesHigh = 0;
  int openingDepth = 1;
  double openingTemperature = 4;
  bool exact = true;  // exact labels, else a search's
  int labelDepth = 4;
  // Labels of play (instead of `exact` and the search's): the game goes on
  // from each position by the players to playExactEmpties empty squares,
  // then by the exact solver's best line to its end, and a position's label
  // is that game's final disc difference for the side to move. One exact
  // solve a game labels all its later positions exactly. The positions are
  // those the players reach, never those of the opening (the random plies and
  // the weaker ones).
  bool playLabels = false;
  int playExactEmpties = 20;
  // With search labels: positions with at most this many empty squares are
  // labelled exactly all the same (0: none), where solving costs no more
  // than the search.
  int exactEmpties = 0;
  // The fitted weights: the labelling search's, and the exact solver's move
  // ordering (none: the solver orders by mobility alone; the values are the same).
  const LearnedEval* eval = nullptr;
  const LearnedEval* playEval = nullptr;  // the players
};

// The games of chunk `chunk` (0..chunks-1) of a run of `games` games from
// game `firstGame`: consecutive runs of games, the chunks in order covering
// the run once, their sizes within one of each other (a chunk may be empty
// when there are fewer games than chunks).
struct GameRange {
  long long first = 0, count = 0;
};
GameRange ChunkOfGames(long long firstGame, long long games, int chunk, int chunks);

// Weights that play a sensible game before any are fitted: mobility,
// potential mobility and the corners (held, or given away by an X-square).
LearnedWeights StartingWeights();

// Game number `game`: played from a random opening, with up to perGame of the
// positions it passed within the empties range labelled. `solver` serves
// exact labels (its table allocated; reused from game to game); `engine`
// plays for the engine players (initialised over playEval; cleared for each
// game; unused, and may be null, for the shallow search and kProgram).
std::vector<LabelledPosition> PlayAndLabel(const DatagenOptions& options, long long game,
                                           analysis::ExactSolver& solver,
                                           analysis_engine::AnalysisEngine* engine = nullptr);

// The label of one position under the options: its exact value, or the
// value of a search of labelDepth over `eval`, in discs. `solver` is used
// only for exact labels (its table allocated).
double LabelValue(const DatagenOptions& options, analysis::ExactSolver& solver, Bits own, Bits opp);

// A label of play for one position: the game goes on from it by the
// analysis engine over playEval at playDepth and the temperature (its best
// move at 0) to playExactEmpties empty squares, then exactly, and the label
// is its final disc difference for the side to move. `engine` is cleared
// first, so that the label depends on the position and the options alone.
// `plies` (may be null) gets the plies played before the exact phase, the
// square of each move or kNoSquare for a pass: with the position and its
// label, a game line (FormatGameLine) of strong play's positions.
double PlayOnLabel(const DatagenOptions& options, analysis::ExactSolver& solver,
                   analysis_engine::AnalysisEngine& engine, Bits own, Bits opp,
                   std::vector<int>* plies = nullptr);

// Whether the options label any position exactly (the workers need solvers).
inline bool NeedsSolver(const DatagenOptions& options) {
  return options.exact || options.exactEmpties > 0 || options.playLabels;
}

// Every position labelled anew under the options' labels (exact, labelDepth,
// exactEmpties, eval; or labels of play, PlayOnLabel), in place, on the
// pool's workers; `progress` (may be null) counts positions. The labels of
// the next round from the weights of the last one, without playing the
// games again; or strong play continued from a weaker player's positions,
// with `plies` (may be null; labels of play only) position k's plies played.
void RelabelPositions(const DatagenOptions& options, std::vector<LabelledPosition>& positions,
                      ThreadPool& pool, ProgressBar* progress,
                      std::vector<std::vector<int>>* plies = nullptr);

// Keeps the first of the positions that are images of one another under the
// board's symmetries, in order.
void KeepUniquePositions(std::vector<LabelledPosition>& positions);

// Drops, in order, the positions that are images under the symmetries of any
// of `others`: a benchmark kept apart from the positions a fit trains on.
void DropPositionsOf(std::vector<LabelledPosition>& positions,
                     const std::vector<LabelledPosition>& others);

// Every game of the options on the pool's workers (one solver each), the
// positions in the order of the games; `progress` (may be null) counts
// perGame a game.
std::vector<LabelledPosition> GenerateData(const DatagenOptions& options, ThreadPool& pool,
                                           ProgressBar* progress);

// The absolute errors in discs, per position, of the evaluation and of a
// search of `depth` over it against the labels, computed on the pool.
struct LabelErrors {
  std::vector<double> eval, search;
};
LabelErrors MeasureErrors(const LearnedEval& eval, const std::vector<LabelledPosition>& positions,
                          int depth, ThreadPool& pool);

}  // namespace orv::learned
