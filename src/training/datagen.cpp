#include "training/datagen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "analysis_engine/analysis_engine.h"
#include "board/board.h"
#include "engine/engine_contract.h"
#include "engine_orvan/orvan_search.h"
#include "engine_orvex/midgame.h"
#include "learned/learned_search.h"
#include "learned/patterns.h"
#include "platform/progress.h"
#include "platform/random.h"
#include "platform/search_log.h"
#include "platform/thread_pool.h"

namespace orv::learned {
namespace {

// The hash table of each worker's exact solver.
constexpr size_t kSolverTableBytes = size_t{32} << 20;
// The playing engine's: enough for its shallow searches, and cheap to clear
// for every game (a game's moves must not depend on the games before it).
constexpr size_t kPlayerTableBytes = size_t{2} << 20;

// A pattern digit's states (see patterns.h).
constexpr int kDigitEmpty = 0, kDigitOwn = 1, kDigitOpp = 2;

// The starting weights' corners, in discs: a corner held, and an X-square
// taken beside an empty corner (a bad sign for its owner).
constexpr int kCornerDiscs = 4;
constexpr int kXSquareDiscs = 2;
// In the 3 x 3 corner block, digit 0 is the corner and digit 4 its X-square.
constexpr int kCornerDigit = 0, kXSquareDigit = 4;

int ShapeNamed(std::string_view name) {
  for (size_t k = 0; k < kPatternShapes.size(); ++k)
    if (name == kPatternShapes[k].name) return static_cast<int>(k);
  return -1;
}

// The stream of game `game`: the seed and the game number mixed, so that
// neighbouring games and neighbouring seeds draw unrelated streams.
RandomStream GameStream(uint64_t seed, long long game) {
  return {seed * 0x2545F4914F6CDD1Dull ^ static_cast<uint64_t>(game) * 0x9E3779B97F4A7C15ull};
}

// The shallow search's move: its best with noise on each root move's value.
int ShallowPlayerMove(const DatagenOptions& o, Bits own, Bits opp, Bits legal, RandomStream& rng) {
  double best = -1e9;
  int square = LowestSquare(legal);
  for (; legal; legal &= legal - 1) {
    const int x = LowestSquare(legal);
    const BitPosition child = AfterMove(own, opp, x);
    uint64_t nodes = 0;
    const int v = -SearchValue(*o.playEval, child.own, child.opp, o.playDepth - 1, -kEvalLimit - 1,
                               kEvalLimit + 1, nodes);
    const double noisy = ToDiscs(v) + o.noise * (2 * rng.Unit() - 1);
    if (noisy > best) {
      best = noisy;
      square = x;
    }
  }
  return square;
}

// The analysis engine's move: every root move searched to `depth`, one drawn
// with a weight falling exponentially with its loss against the best, by
// `temperature` discs (0: the best).
int EnginePlayerMove(analysis_engine::AnalysisEngine& engine, int depth, double temperature,
                     Bits own, Bits opp, RandomStream& rng) {
  analysis_engine::SearchLimits limits;
  limits.maxDepth = depth;
  limits.allMoves = temperature > 0;
  const analysis_engine::SearchResult r = analysis_engine::SearchPosition(engine, own, opp, limits);
  if (!limits.allMoves) return r.move;
  const double best = ToDiscs(r.moves.front().value);
  std::vector<double> weights;
  double total = 0;
  for (const analysis_engine::MoveValue& m : r.moves) {
    weights.push_back(std::exp((ToDiscs(m.value) - best) / temperature));
    total += weights.back();
  }
  double draw = rng.Unit() * total;
  for (size_t i = 0; i < weights.size(); ++i) {
    draw -= weights[i];
    if (draw < 0) return r.moves[i].square;
  }
  return r.moves.back().square;
}

// Whether the analysis engine is one of the game's players.
bool EngineIsAPlayer(const DatagenOptions& o) {
  return o.players == DatagenPlayers::kEngine || o.players == DatagenPlayers::kEngineAndOpponent;
}
// Whether the analysis engine plays any move of the games: as a player, or
// the weaker plies of the opening.
bool EngineTakesPart(const DatagenOptions& o) {
  return EngineIsAPlayer(o) || o.openingPliesHigh > 0;
}
// Whether the other program plays any move of the games.
bool ProgramTakesPart(const DatagenOptions& o) {
  return o.players == DatagenPlayers::kEngineAndOpponent || o.players == DatagenPlayers::kProgram;
}

// Whether ORVEX (else ORVAN) plays the opponent's side of game `game`.
bool OrvexPlays(OtherProgram opponent, long long game) {
  return opponent == OtherProgram::kOrvex || (opponent == OtherProgram::kBoth && game % 4 < 2);
}

// The other program's move for `side`, whose discs are `own`: its search to
// the opponent's depth with no time limit, so that the move depends on the
// position and the draws only.
int ProgramPlayerMove(const DatagenOptions& o, bool orvex, Bits own, Bits opp, Bits legal,
                      Side side) {
  if (PopCount(legal) == 1) return LowestSquare(legal);
  const Board board = side == kBlack ? FromColourBits(own, opp) : FromColourBits(opp, own);
  SearchLog log;
  Seconds moveBudget = 1e9, endgameBudget = 0;
  std::string bestLine;
  EngineContext context{log, moveBudget, endgameBudget, bestLine, o.opponentDepth, 0};
  Square move;
  double value = 0;
  if (orvex)
    MidgameSearch(board, side, move, value, context);
  else
    OrvanSearch(board, side, move, value, context);
  return Offset(move.column, move.row);
}

// Positions in their canonical images, for finding one up to the symmetries.
struct CanonicalHash {
  size_t operator()(const BitPosition& p) const { return PositionHash(p.own, p.opp); }
};
struct SamePosition {
  bool operator()(const BitPosition& a, const BitPosition& b) const {
    return a.own == b.own && a.opp == b.opp;
  }
};
using CanonicalSet = std::unordered_set<BitPosition, CanonicalHash, SamePosition>;

}  // namespace

void KeepUniquePositions(std::vector<LabelledPosition>& positions) {
  CanonicalSet seen;
  size_t kept = 0;
  for (const LabelledPosition& p : positions)
    if (seen.insert(CanonicalPosition(p.own, p.opp)).second) positions[kept++] = p;
  positions.resize(kept);
}

void DropPositionsOf(std::vector<LabelledPosition>& positions,
                     const std::vector<LabelledPosition>& others) {
  CanonicalSet drop;
  for (const LabelledPosition& p : others) drop.insert(CanonicalPosition(p.own, p.opp));
  size_t kept = 0;
  for (const LabelledPosition& p : positions)
    if (!drop.count(CanonicalPosition(p.own, p.opp))) positions[kept++] = p;
  positions.resize(kept);
}

GameRange ChunkOfGames(long long firstGame, long long games, int chunk, int chunks) {
  const auto edge = [&](int k) { return firstGame + games * k / chunks; };
  return {edge(chunk), edge(chunk + 1) - edge(chunk)};
}

LearnedWeights StartingWeights() {
  LearnedWeights w = ZeroWeights();
  const PatternSet& set = Patterns();
  const int block = ShapeNamed("corner3x3");
  const int entries = static_cast<int>(PowerOf3(kPatternShapes[block].size));
  const int cornerPlace = static_cast<int>(PowerOf3(kCornerDigit));
  const int xPlace = static_cast<int>(PowerOf3(kXSquareDigit));
  for (auto& phase : w.phases) {
    phase[set.patternWeights + kOwnMobility] = kEvalScale / 2;
    phase[set.patternWeights + kOppMobility] = -kEvalScale / 2;
    phase[set.patternWeights + kOwnPotential] = kEvalScale / 4;
    phase[set.patternWeights + kOppPotential] = -kEvalScale / 4;
    for (int index = 0; index < entries; ++index) {
      const int corner = index / cornerPlace % 3, x = index / xPlace % 3;
      int v = corner == kDigitOwn ? kCornerDiscs : corner == kDigitOpp ? -kCornerDiscs : 0;
      if (corner == kDigitEmpty)
        v += x == kDigitOwn ? -kXSquareDiscs : x == kDigitOpp ? kXSquareDiscs : 0;
      phase[set.shapeOffset[block] + index] = static_cast<int16_t>(v * kEvalScale);
    }
  }
  return w;
}

double LabelValue(const DatagenOptions& o, analysis::ExactSolver& solver, Bits own, Bits opp) {
  if (o.exact || PopCount(~(own | opp)) <= o.exactEmpties)
    return analysis::SolveExact(solver, own, opp).value;
  return ToDiscs(SearchLearned(*o.eval, own, opp, o.labelDepth).value);
}

std::vector<LabelledPosition> PlayAndLabel(const DatagenOptions& o, long long game,
                                           analysis::ExactSolver& solver,
                                           analysis_engine::AnalysisEngine* engine) {
  RandomStream rng = GameStream(o.seed, game);
  if (EngineTakesPart(o)) analysis_engine::ClearAnalysisEngine(*engine);
  Bits own = SquareBit(Offset(5, 4)) | SquareBit(Offset(4, 5));  // black to move
  Bits opp = SquareBit(Offset(4, 4)) | SquareBit(Offset(5, 5));
  const int randomPlies =
      o.randomPliesLow + static_cast<int>(rng.Below(o.randomPliesHigh - o.randomPliesLow + 1));
  // The weaker plies after them, drawn only when asked for: the runs made
  // without them draw what they always drew.
  const int weakerPlies =
      o.openingPliesHigh > 0
          ? o.openingPliesLow +
                static_cast<int>(rng.Below(o.openingPliesHigh - o.openingPliesLow + 1))
          : 0;
  const int openingEnd = randomPlies + weakerPlies;
  struct Sample {
    Bits own, opp;
    Side side;
  };
  std::vector<Sample> candidates;
  // The other program's side and its own draws for ties, taken only when it
  // plays, so that games without it draw what they always drew.
  const bool programPlays = ProgramTakesPart(o);
  const Side programSide = game % 2 == 0 ? kBlack : kWhite;
  const bool orvex = OrvexPlays(o.opponent, game);
  std::optional<ScopedRandomSource> programDraws;
  if (programPlays) programDraws.emplace(rng.Next());
  Side side = kBlack;
  for (int ply = 0;; ++ply) {
    const int empties = PopCount(~(own | opp));
    Bits legal = LegalMoves(own, opp);
    if (!legal) {
      if (!LegalMoves(opp, own)) break;
      std::swap(own, opp);
      side = Opponent(side);
      continue;
    }
    if (empties >= o.lowEmpties && empties <= o.highEmpties &&
        (o.heldOutEvery < 2 || IsHeldOut(own, opp, o.heldOutEvery)) &&
        (!o.playLabels || ply >= openingEnd))
      candidates.push_back({own, opp, side});
    if (o.playLabels ? empties <= o.playExactEmpties && ply >= openingEnd : empties <= o.lowEmpties)
      break;
    int square;
    if (ply < randomPlies) {
      square = NthSquare(legal, static_cast<int>(rng.Below(PopCount(legal))));
    } else if (ply < openingEnd) {
      square = EnginePlayerMove(*engine, o.openingDepth, o.openingTemperature, own, opp, rng);
    } else if (programPlays && (o.players == DatagenPlayers::kProgram || side == programSide)) {
      square = ProgramPlayerMove(o, orvex, own, opp, legal, side);
    } else if (EngineIsAPlayer(o)) {
      square = EnginePlayerMove(*engine, o.playDepth, o.temperature, own, opp, rng);
    } else {
      square = ShallowPlayerMove(o, own, opp, legal, rng);
    }
    PlayOnBits(own, opp, square);
    side = Opponent(side);
  }

  // Labels of play: the game's result for black, exact from the position
  // where the players stopped, whose best line gives the later positions.
  int blackResult = 0;
  if (o.playLabels) {
    int value = 0;  // for the side to move where the players stopped
    const Side solvedSide = side;
    if (!LegalMoves(own, opp) && !LegalMoves(opp, own)) {
      value = FinalScoreOfDiscs(own, opp);
    } else {
      const analysis::ExactResult r = analysis::SolveExact(solver, own, opp);
      value = r.value;
      uint64_t nodes = 0;
      const int first = r.move == kNoMove ? kNoSquare : Offset(r.move.column, r.move.row);
      for (int square : analysis::ExactLine(solver, own, opp, r.value, first, 64, nodes)) {
        if (square == kNoSquare) {
          std::swap(own, opp);
        } else {
          PlayOnBits(own, opp, square);
        }
        side = Opponent(side);
        const int empties = PopCount(~(own | opp));
        if (LegalMoves(own, opp) && empties >= o.lowEmpties && empties <= o.highEmpties &&
            (o.heldOutEvery < 2 || IsHeldOut(own, opp, o.heldOutEvery)))
          candidates.push_back({own, opp, side});
      }
    }
    blackResult = solvedSide == kBlack ? value : -value;
  }

  // Distinct numbers of empty squares, at random among those the game passed.
  std::vector<LabelledPosition> labelled;
  for (int k = 0; k < o.perGame && !candidates.empty(); ++k) {
    const size_t pick = rng.Below(static_cast<uint32_t>(candidates.size()));
    const Sample s = candidates[pick];
    candidates.erase(candidates.begin() + static_cast<long>(pick));
    const double value = o.playLabels ? (s.side == kBlack ? blackResult : -blackResult)
                                      : LabelValue(o, solver, s.own, s.opp);
    labelled.push_back({s.own, s.opp, static_cast<float>(value)});
  }
  return labelled;
}

double PlayOnLabel(const DatagenOptions& o, analysis::ExactSolver& solver,
                   analysis_engine::AnalysisEngine& engine, Bits own, Bits opp,
                   std::vector<int>* plies) {
  analysis_engine::ClearAnalysisEngine(engine);
  if (plies) plies->clear();
  RandomStream rng = GameStream(o.seed, 0);  // drawn from only at a temperature above 0
  int sign = 1;  // of the start's side to move's result, for the side to move now
  for (;;) {
    if (!LegalMoves(own, opp)) {
      if (!LegalMoves(opp, own)) return sign * FinalScoreOfDiscs(own, opp);
      std::swap(own, opp);
      sign = -sign;
      if (plies) plies->push_back(kNoSquare);
      continue;
    }
    if (PopCount(~(own | opp)) <= o.playExactEmpties)
      return sign * analysis::SolveExact(solver, own, opp).value;
    const int square = EnginePlayerMove(engine, o.playDepth, o.temperature, own, opp, rng);
    PlayOnBits(own, opp, square);
    sign = -sign;
    if (plies) plies->push_back(square);
  }
}

// A worker's solver, its table allocated at its first use when the options
// label any position exactly.
static void ReadySolver(const DatagenOptions& options, analysis::ExactSolver& solver) {
  if (NeedsSolver(options) && solver.table.slots.empty()) {
    analysis::InitExactSolver(solver, kSolverTableBytes);
    solver.eval = options.eval;
  }
}

std::vector<LabelledPosition> GenerateData(const DatagenOptions& options, ThreadPool& pool,
                                           ProgressBar* progress) {
  std::vector<analysis::ExactSolver> solvers(static_cast<size_t>(PoolThreads(pool)));
  std::vector<std::unique_ptr<analysis_engine::AnalysisEngine>> engines(solvers.size());
  std::vector<std::vector<LabelledPosition>> byGame(static_cast<size_t>(options.games));
  ParallelFor(pool, byGame.size(), [&](size_t g, int worker) {
    analysis::ExactSolver& solver = solvers[static_cast<size_t>(worker)];
    ReadySolver(options, solver);
    auto& engine = engines[static_cast<size_t>(worker)];
    if (EngineTakesPart(options) && !engine) {
      engine = std::make_unique<analysis_engine::AnalysisEngine>();
      analysis_engine::InitAnalysisEngine(*engine, *options.playEval, kPlayerTableBytes);
    }
    byGame[g] =
        PlayAndLabel(options, options.firstGame + static_cast<long long>(g), solver, engine.get());
    // A game short of samples still counts whole.
    if (progress) AdvanceProgress(*progress, static_cast<size_t>(options.perGame));
  });
  std::vector<LabelledPosition> all;
  for (const auto& game : byGame) all.insert(all.end(), game.begin(), game.end());
  if (options.players != DatagenPlayers::kShallow) KeepUniquePositions(all);
  return all;
}

void RelabelPositions(const DatagenOptions& options, std::vector<LabelledPosition>& positions,
                      ThreadPool& pool, ProgressBar* progress,
                      std::vector<std::vector<int>>* plies) {
  if (plies) plies->assign(options.playLabels ? positions.size() : 0, {});
  std::vector<analysis::ExactSolver> solvers(static_cast<size_t>(PoolThreads(pool)));
  std::vector<std::unique_ptr<analysis_engine::AnalysisEngine>> engines(solvers.size());
  // Positions in blocks, so that the progress bar is not a point of
  // contention; small files in smaller ones, so that every worker has some.
  const size_t block =
      std::clamp<size_t>(positions.size() / (4 * static_cast<size_t>(PoolThreads(pool))), 1, 256);
  ParallelFor(pool, (positions.size() + block - 1) / block, [&](size_t b, int worker) {
    analysis::ExactSolver& solver = solvers[static_cast<size_t>(worker)];
    ReadySolver(options, solver);
    auto& engine = engines[static_cast<size_t>(worker)];
    if (options.playLabels && !engine) {
      engine = std::make_unique<analysis_engine::AnalysisEngine>();
      analysis_engine::InitAnalysisEngine(*engine, *options.playEval, kPlayerTableBytes);
    }
    const size_t end = std::min(positions.size(), (b + 1) * block);
    for (size_t i = b * block; i < end; ++i) {
      LabelledPosition& p = positions[i];
      p.value =
          static_cast<float>(options.playLabels ? PlayOnLabel(options, solver, *engine, p.own,
                                                              p.opp, plies ? &(*plies)[i] : nullptr)
                                                : LabelValue(options, solver, p.own, p.opp));
    }
    if (progress) AdvanceProgress(*progress, end - b * block);
  });
}

LabelErrors MeasureErrors(const LearnedEval& eval, const std::vector<LabelledPosition>& positions,
                          int depth, ThreadPool& pool) {
  LabelErrors errors;
  errors.eval.resize(positions.size());
  errors.search.resize(positions.size());
  ParallelFor(pool, positions.size(), [&](size_t i, int) {
    const LabelledPosition& p = positions[i];
    errors.eval[i] = std::fabs(ToDiscs(Evaluate(eval, p.own, p.opp)) - p.value);
    errors.search[i] = std::fabs(ToDiscs(SearchLearned(eval, p.own, p.opp, depth).value) - p.value);
  });
  return errors;
}

}  // namespace orv::learned
