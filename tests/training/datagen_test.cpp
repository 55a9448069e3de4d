// The learned pipeline's data: games and labels that depend on the options
// only (not on the number of threads, nor on the chunks a run is cut into),
// exact labels at distinct numbers of empty squares, the data file's lines
// and its reader's refusals, the held-out share and the phases' selections.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "analysis/exact_solver.h"
#include "analysis_engine/analysis_engine.h"
#include "learned/game_positions.h"
#include "learned/learned_eval.h"
#include "learned/learned_search.h"
#include "platform/thread_pool.h"
#include "records/record_text.h"
#include "training/data_file.h"
#include "training/datagen.h"
#include "training/training.h"

namespace orv::learned {
namespace {

using test::RandomGamePosition;

const LearnedEval& StartingEval() {
  static const LearnedEval eval = [] {
    LearnedEval e;
    BuildLearnedEval(StartingWeights(), e);
    return e;
  }();
  return eval;
}

DatagenOptions SmallRun() {
  DatagenOptions o;
  o.seed = 5;
  o.games = 24;
  o.lowEmpties = 8;
  o.highEmpties = 14;
  o.perGame = 3;
  o.playEval = &StartingEval();
  return o;
}

std::vector<std::string> Lines(const std::vector<LabelledPosition>& data) {
  std::vector<std::string> lines;
  for (const LabelledPosition& p : data) lines.push_back(FormatLabelled(p));
  return lines;
}

std::vector<std::string> Generate(const DatagenOptions& o, int threads) {
  ThreadPool pool(threads);
  return Lines(GenerateData(o, pool, nullptr));
}

TEST(LearnedDatagen, SameDataOnOneOrFourThreadsAndInChunks) {
  struct Case {
    bool exact;
    DatagenPlayers players;
    OtherProgram opponent = OtherProgram::kNone;
  };
  for (const Case c : {Case{true, DatagenPlayers::kShallow}, Case{false, DatagenPlayers::kShallow},
                       Case{true, DatagenPlayers::kEngine},
                       Case{true, DatagenPlayers::kEngineAndOpponent, OtherProgram::kBoth}}) {
    const bool exact = c.exact;
    DatagenOptions o = SmallRun();
    o.exact = exact;
    o.eval = exact ? nullptr : &StartingEval();
    o.labelDepth = 2;
    o.players = c.players;
    o.playDepth = c.players != DatagenPlayers::kShallow ? 3 : o.playDepth;
    o.opponent = c.opponent;
    o.opponentDepth = 3;
    SCOPED_TRACE(c.opponent != OtherProgram::kNone      ? "ORVEX and ORVAN against the engine"
                 : c.players == DatagenPlayers::kEngine ? "the engine plays"
                                                        : "the shallow search plays");
    const std::vector<std::string> one = Generate(o, 1);
    EXPECT_GT(one.size(), 0.9 * o.games * o.perGame);
    EXPECT_EQ(Generate(o, 4), one) << (exact ? "exact" : "search") << " labels";

    // The games 0..9 and 10..23 in two runs, as a resumed run makes them.
    DatagenOptions first = o, second = o;
    first.games = 10;
    second.firstGame = 10;
    second.games = o.games - 10;
    std::vector<std::string> chunks = Generate(first, 3);
    const std::vector<std::string> rest = Generate(second, 2);
    chunks.insert(chunks.end(), rest.begin(), rest.end());
    EXPECT_EQ(chunks, one);

    // Four chunks of the run, as four machines make them.
    std::vector<std::string> pieces;
    for (int k = 0; k < 4; ++k) {
      DatagenOptions piece = o;
      const GameRange r = ChunkOfGames(o.firstGame, o.games, k, 4);
      piece.firstGame = r.first;
      piece.games = r.count;
      const std::vector<std::string> lines = Generate(piece, 1 + k % 2);
      pieces.insert(pieces.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(pieces, one);

    DatagenOptions otherSeed = o;
    otherSeed.seed = 6;
    EXPECT_NE(Generate(otherSeed, 4), one);
  }
}

// The engine's games: near-best moves, so the values stay nearer balance than
// those of the noisy shallow players over the same weights, and no position
// twice under the symmetries.
TEST(LearnedDatagen, EnginePlayersGiveUniqueAndMoreBalancedPositions) {
  DatagenOptions o = SmallRun();
  o.games = 60;
  o.lowEmpties = 10;
  o.highEmpties = 50;
  o.perGame = 12;
  o.exact = false;
  o.eval = &StartingEval();
  o.labelDepth = 3;
  const auto medianAbs = [](std::vector<LabelledPosition> d) {
    std::vector<double> v;
    for (const LabelledPosition& p : d) v.push_back(std::fabs(p.value));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  ThreadPool pool(4);
  o.noise = 4;
  const double shallow = medianAbs(GenerateData(o, pool, nullptr));
  o.players = DatagenPlayers::kEngine;
  o.playDepth = 3;
  o.temperature = 0.5;
  const std::vector<LabelledPosition> engine = GenerateData(o, pool, nullptr);
  EXPECT_LT(medianAbs(engine), shallow);
  std::set<std::pair<Bits, Bits>> canonical;
  for (const LabelledPosition& p : engine) {
    const BitPosition c = CanonicalPosition(p.own, p.opp);
    EXPECT_TRUE(canonical.insert({c.own, c.opp}).second);
  }
}

// Another program on its side: ORVAN at depth 1 against the engine at depth
// 4 loses, whichever colour it has, and the exact values at 14 empty squares
// say so for the side it plays (black in even games; black is to move at an
// even number of empty squares unless a pass came before). Were the sides
// mixed up, the losses would fall to the engine's side or cancel out.
TEST(LearnedDatagen, TheOtherProgramPlaysItsSideOfEachGame) {
  DatagenOptions o = SmallRun();
  o.lowEmpties = o.highEmpties = 14;
  o.perGame = 1;
  o.players = DatagenPlayers::kEngineAndOpponent;
  o.playDepth = 4;
  o.temperature = 0.01;
  o.opponent = OtherProgram::kOrvan;
  o.opponentDepth = 1;
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, size_t{4} << 20);
  analysis_engine::AnalysisEngine engine;
  analysis_engine::InitAnalysisEngine(engine, StartingEval(), size_t{2} << 20);
  double programSide[2] = {0, 0};  // the program's value summed, as black and as white
  for (long long game = 0; game < 40; ++game) {
    const std::vector<LabelledPosition> labelled = PlayAndLabel(o, game, solver, &engine);
    ASSERT_EQ(labelled.size(), 1u);
    const bool programToMove = game % 2 == 0;  // black to move at 14 empty squares
    programSide[game % 2] += programToMove ? labelled[0].value : -labelled[0].value;
  }
  EXPECT_LT(programSide[0] / 20, -8) << "ORVAN as black";
  EXPECT_LT(programSide[1] / 20, -8) << "ORVAN as white";

  // Its own games: the engine plays no move of them, so its settings change
  // nothing, where they change the games against it.
  o.players = DatagenPlayers::kProgram;
  const auto game = [&](int depth, double temperature) {
    DatagenOptions p = o;
    p.playDepth = depth;
    p.temperature = temperature;
    const LabelledPosition at14 = PlayAndLabel(p, 3, solver, &engine)[0];
    return std::pair(at14.own, at14.opp);
  };
  EXPECT_EQ(game(1, 8), game(4, 0.01));
  o.players = DatagenPlayers::kEngineAndOpponent;
  EXPECT_NE(game(1, 8), game(4, 0.01));
}

// Labels of play of every position of the games, by the engine's best moves
// at depth 3, exact from 12 empty squares.
DatagenOptions PlayLabelsRun() {
  DatagenOptions o = SmallRun();
  o.lowEmpties = 4;
  o.highEmpties = 60;
  o.perGame = 60;
  o.exact = false;
  o.playLabels = true;
  o.playExactEmpties = 12;
  o.players = DatagenPlayers::kEngine;
  o.playDepth = 3;
  o.temperature = 0;
  return o;
}

// Labels of play: every position from the exact phase on carries its exact
// value (the solver's best line is the game), the earlier ones the result
// of the game the players went on to: the same size throughout a game. No
// position comes from the random opening, and the data is the same on any
// number of threads.
TEST(LearnedDatagen, LabelsOfPlayAreTheGamesResultExactFromTheSolvedPhase) {
  DatagenOptions o = PlayLabelsRun();
  o.games = 12;
  o.randomPliesLow = o.randomPliesHigh = 20;
  analysis::ExactSolver solver, check;
  analysis::InitExactSolver(solver, size_t{4} << 20);
  analysis::InitExactSolver(check, size_t{4} << 20);
  analysis_engine::AnalysisEngine engine;
  analysis_engine::InitAnalysisEngine(engine, StartingEval(), size_t{2} << 20);
  int exactChecked = 0, played = 0;
  for (long long game = 0; game < o.games; ++game) {
    const std::vector<LabelledPosition> labelled = PlayAndLabel(o, game, solver, &engine);
    ASSERT_FALSE(labelled.empty());
    // One result for the whole game: a label is it for the side to move, so
    // its size is one number a game.
    const float size = std::fabs(labelled.front().value);
    for (const LabelledPosition& p : labelled) {
      const int empties = PopCount(~(p.own | p.opp));
      EXPECT_LE(empties, 60 - 20) << "a position of the random opening";
      EXPECT_EQ(std::fabs(p.value), size) << "game " << game;
      if (empties <= o.playExactEmpties) {
        EXPECT_EQ(p.value, analysis::SolveExact(check, p.own, p.opp).value) << "game " << game;
        ++exactChecked;
      } else {
        ++played;
      }
    }
  }
  EXPECT_GT(exactChecked, 12 * 5);
  EXPECT_GT(played, 12 * 10);
  EXPECT_EQ(Generate(o, 1), Generate(o, 3));
}

// Weaker plies open the game after the random ones: with labels of play no
// position comes from them. With no random plies and the opening player's
// best moves every game opens alike (and, played on by best moves, is one
// game), where random plies of the same length give each game its own. The
// shallow players, who need no engine of their own, get one for the opening.
// A label of play for a position of the file (relabel --label play): from
// the exact phase on, its exact value; a ply before it, the exact value
// after the engine's best move, as a cleared engine finds it (the sign kept
// across a pass). Relabelling gives the same labels on any number of threads.
TEST(LearnedDatagen, LabelsOfPlayForAPositionGoOnByTheEngineThenExactly) {
  DatagenOptions o = PlayLabelsRun();
  o.playEval = &StartingEval();
  analysis::ExactSolver solver, check;
  analysis::InitExactSolver(solver, size_t{4} << 20);
  analysis::InitExactSolver(check, size_t{4} << 20);
  analysis_engine::AnalysisEngine engine, literal;
  analysis_engine::InitAnalysisEngine(engine, StartingEval(), size_t{2} << 20);
  analysis_engine::InitAnalysisEngine(literal, StartingEval(), size_t{2} << 20);
  std::mt19937_64 rng(29);
  std::vector<LabelledPosition> positions;
  while (positions.size() < 24) {
    LabelledPosition p;
    RandomGamePosition(rng, 46 + static_cast<int>(rng() % 2), p.own, p.opp);
    if (LegalMoves(p.own, p.opp) && PopCount(~(p.own | p.opp)) >= 13) positions.push_back(p);
  }
  for (const LabelledPosition& p : positions) {
    const int empties = PopCount(~(p.own | p.opp));
    o.playExactEmpties = empties;
    EXPECT_EQ(PlayOnLabel(o, solver, engine, p.own, p.opp),
              analysis::SolveExact(check, p.own, p.opp).value);
    o.playExactEmpties = empties - 1;
    analysis_engine::ClearAnalysisEngine(literal);
    analysis_engine::SearchLimits limits;
    limits.maxDepth = o.playDepth;
    const int move = analysis_engine::SearchPosition(literal, p.own, p.opp, limits).move;
    const Bits f = Flips(p.own, p.opp, move);
    const Bits own = p.opp ^ f, opp = p.own | f | SquareBit(move);
    const double expected = LegalMoves(own, opp)   ? -analysis::SolveExact(check, own, opp).value
                            : LegalMoves(opp, own) ? analysis::SolveExact(check, opp, own).value
                                                   : -FinalScoreOfDiscs(own, opp);
    EXPECT_EQ(PlayOnLabel(o, solver, engine, p.own, p.opp), expected);
  }

  o.playExactEmpties = 10;
  std::vector<LabelledPosition> one = positions, three = positions;
  ThreadPool pool1(1), pool3(3);
  RelabelPositions(o, one, pool1, nullptr);
  RelabelPositions(o, three, pool3, nullptr);
  EXPECT_EQ(Lines(one), Lines(three));
  EXPECT_EQ(one[5].value, PlayOnLabel(o, solver, engine, positions[5].own, positions[5].opp));
}

// The plies played for a label of play make a game line of strong play's
// positions: the start with the label it has without them, the last one at
// the exact phase with its exact value (or, where the game ended first, the
// final result of its last move), the signs right across passes.
TEST(LearnedDatagen, LabelsOfPlayWithTheirPliesAreGameLines) {
  DatagenOptions o = PlayLabelsRun();
  o.playEval = &StartingEval();
  o.playExactEmpties = 6;
  analysis::ExactSolver solver, check;
  analysis::InitExactSolver(solver, size_t{4} << 20);
  analysis::InitExactSolver(check, size_t{4} << 20);
  analysis_engine::AnalysisEngine engine;
  analysis_engine::InitAnalysisEngine(engine, StartingEval(), size_t{2} << 20);
  // Positions of 12 to 16 empty squares, enough of them with a pass on the
  // way to the exact phase.
  std::mt19937_64 rng(31);
  std::vector<LabelledPosition> positions;
  int withPass = 0;
  std::vector<int> plies;
  for (int tries = 0; tries < 4000 && (positions.size() < 40 || withPass < 3); ++tries) {
    LabelledPosition p;
    RandomGamePosition(rng, 44 + static_cast<int>(rng() % 5), p.own, p.opp);
    if (!LegalMoves(p.own, p.opp)) continue;
    PlayOnLabel(o, solver, engine, p.own, p.opp, &plies);
    const bool pass = std::count(plies.begin(), plies.end(), kNoSquare) > 0;
    if (positions.size() >= 40 && !pass) continue;
    withPass += pass;
    positions.push_back(p);
  }
  ASSERT_GE(withPass, 3);

  std::vector<LabelledPosition> plain = positions, lined = positions;
  ThreadPool pool(3);
  RelabelPositions(o, plain, pool, nullptr);
  std::vector<std::vector<int>> played;
  RelabelPositions(o, lined, pool, nullptr, &played);
  EXPECT_EQ(Lines(plain), Lines(lined));
  ASSERT_EQ(played.size(), positions.size());
  for (size_t k = 0; k < positions.size(); ++k) {
    const std::string line = FormatGameLine(lined[k], played[k]);
    std::vector<LabelledPosition> game;
    ASSERT_TRUE(ParseDataLine(line, game)) << line;
    EXPECT_EQ(FormatLabelled(game.front()), FormatLabelled(lined[k]));
    for (size_t i = 0; i + 1 < game.size(); ++i)
      EXPECT_GT(PopCount(~(game[i].own | game[i].opp)), o.playExactEmpties) << line;
    const LabelledPosition& last = game.back();
    if (PopCount(~(last.own | last.opp)) <= o.playExactEmpties) {
      EXPECT_EQ(last.value, analysis::SolveExact(check, last.own, last.opp).value) << line;
    } else {
      ASSERT_FALSE(played[k].empty()) << line;
      ASSERT_NE(played[k].back(), kNoSquare) << line;
      const BitPosition end = AfterMove(last.own, last.opp, played[k].back());
      ASSERT_FALSE(LegalMoves(end.own, end.opp) || LegalMoves(end.opp, end.own)) << line;
      EXPECT_EQ(last.value, -FinalScoreOfDiscs(end.own, end.opp)) << line;
    }
  }
}

TEST(LearnedDatagen, WeakerOpeningPliesComeBeforeThePlayers) {
  DatagenOptions o = PlayLabelsRun();
  o.games = 8;
  o.randomPliesLow = o.randomPliesHigh = 4;
  o.openingPliesLow = o.openingPliesHigh = 16;
  o.openingDepth = 2;
  o.openingTemperature = 0.5;
  ThreadPool pool(3);
  const std::vector<LabelledPosition> weaker = GenerateData(o, pool, nullptr);
  for (const LabelledPosition& p : weaker)
    ASSERT_LE(PopCount(~(p.own | p.opp)), 60 - 20) << "a position of the opening";
  EXPECT_EQ(Lines(weaker), Generate(o, 1));

  o.randomPliesLow = o.randomPliesHigh = 0;
  o.openingTemperature = 0;
  DatagenOptions one = o;
  one.games = 1;
  EXPECT_EQ(Generate(o, 2), Generate(one, 1));
  o.randomPliesLow = o.randomPliesHigh = 16;
  o.openingPliesLow = o.openingPliesHigh = 0;
  EXPECT_GT(Generate(o, 2).size(), 4 * Generate(one, 1).size());

  DatagenOptions shallow = SmallRun();
  shallow.openingPliesLow = shallow.openingPliesHigh = 6;
  EXPECT_EQ(Generate(shallow, 2).size(), Generate(SmallRun(), 2).size());
  EXPECT_NE(Generate(shallow, 2), Generate(SmallRun(), 2));
}

TEST(LearnedDatagen, UniquePositionsKeepTheFirstOfEachClassInOrder) {
  std::mt19937_64 rng(31);
  std::vector<LabelledPosition> originals, mixed;
  for (int i = 0; i < 300; ++i) {
    LabelledPosition p;
    RandomGamePosition(rng, 4 + static_cast<int>(rng() % 40), p.own, p.opp);
    p.value = static_cast<float>(i % 64);
    const BitPosition c = CanonicalPosition(p.own, p.opp);
    bool fresh = true;
    for (const LabelledPosition& q : originals) {
      const BitPosition d = CanonicalPosition(q.own, q.opp);
      fresh &= !(c.own == d.own && c.opp == d.opp);
    }
    if (!fresh) continue;
    originals.push_back(p);
    mixed.push_back(p);
    // An image of an earlier position, and the colours swapped (no image).
    const LabelledPosition& earlier = originals[rng() % originals.size()];
    const int s = static_cast<int>(rng() % 8);
    mixed.push_back({SymmetricImage(s, earlier.own), SymmetricImage(s, earlier.opp), -1});
    if (PopCount(p.own) != PopCount(p.opp)) {
      originals.push_back({p.opp, p.own, 2});
      mixed.push_back(originals.back());
    }
  }
  KeepUniquePositions(mixed);
  EXPECT_EQ(Lines(mixed), Lines(originals));

  // Excluding the images of every other original (and of nothing else, as
  // the colours swapped are not images) keeps the rest in order.
  std::vector<LabelledPosition> excluded, rest;
  for (size_t i = 0; i < originals.size(); ++i) {
    const LabelledPosition& p = originals[i];
    if (i % 2) {
      const int s = static_cast<int>(rng() % 8);
      excluded.push_back({SymmetricImage(s, p.own), SymmetricImage(s, p.opp), 0});
    } else {
      rest.push_back(p);
    }
  }
  DropPositionsOf(mixed, excluded);
  EXPECT_EQ(Lines(mixed), Lines(rest));
}

TEST(LearnedDatagen, ChunksCoverTheGamesOnceInOrderAndEvenly) {
  struct Case {
    long long first, games;
    int chunks;
  };
  for (const Case c : {Case{0, 10, 1}, Case{0, 10, 3}, Case{7, 10, 4}, Case{0, 3, 5},
                       Case{100, 1LL << 30, 7}, Case{5, 1, 1}}) {
    long long next = c.first, smallest = c.games, largest = 0;
    for (int k = 0; k < c.chunks; ++k) {
      const GameRange r = ChunkOfGames(c.first, c.games, k, c.chunks);
      EXPECT_EQ(r.first, next) << c.games << " games in " << c.chunks << ", chunk " << k;
      next += r.count;
      smallest = std::min(smallest, r.count);
      largest = std::max(largest, r.count);
    }
    EXPECT_EQ(next, c.first + c.games) << c.games << " games in " << c.chunks;
    EXPECT_LE(largest - smallest, 1) << c.games << " games in " << c.chunks;
  }
}

TEST(LearnedDatagen, ExactLabelsAtDistinctEmptiesInTheRange) {
  const DatagenOptions o = SmallRun();
  analysis::ExactSolver reused, fresh;
  analysis::InitExactSolver(reused, size_t{4} << 20);
  analysis::InitExactSolver(fresh, size_t{4} << 20);
  for (long long game = 0; game < 12; ++game) {
    const std::vector<LabelledPosition> labelled = PlayAndLabel(o, game, reused);
    EXPECT_LE(labelled.size(), static_cast<size_t>(o.perGame));
    std::set<int> empties;
    for (const LabelledPosition& p : labelled) {
      const int e = PopCount(~(p.own | p.opp));
      EXPECT_GE(e, o.lowEmpties);
      EXPECT_LE(e, o.highEmpties);
      EXPECT_TRUE(empties.insert(e).second) << "game " << game << ": two at " << e;
      EXPECT_NE(LegalMoves(p.own, p.opp), 0u) << "a position where the side to move passes";
      ClearExactSolver(fresh);
      EXPECT_EQ(p.value, analysis::SolveExact(fresh, p.own, p.opp).value) << "game " << game;
    }
  }
}

// Search labels with an exact tail: exact at the cut and below, the search's
// value above it; relabelling the positions under the same options gives the
// labels again on any number of threads, and other options other labels.
TEST(LearnedDatagen, MixedLabelsAndRelabelling) {
  DatagenOptions o = SmallRun();
  o.exact = false;
  o.eval = &StartingEval();
  o.labelDepth = 2;
  o.exactEmpties = 10;
  ThreadPool pool(3);
  const std::vector<LabelledPosition> data = GenerateData(o, pool, nullptr);
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, size_t{4} << 20);
  int exact = 0, searched = 0;
  for (const LabelledPosition& p : data) {
    const int e = PopCount(~(p.own | p.opp));
    ClearExactSolver(solver);
    const float want =
        e <= o.exactEmpties
            ? static_cast<float>(analysis::SolveExact(solver, p.own, p.opp).value)
            : static_cast<float>(ToDiscs(SearchLearned(StartingEval(), p.own, p.opp, 2).value));
    EXPECT_EQ(p.value, want) << e << " empty squares";
    ++(e <= o.exactEmpties ? exact : searched);
  }
  EXPECT_GT(exact, 0);
  EXPECT_GT(searched, 0);

  for (int threads : {1, 4}) {
    std::vector<LabelledPosition> again = data;
    for (LabelledPosition& p : again) p.value = 0;
    ThreadPool relabelPool(threads);
    RelabelPositions(o, again, relabelPool, nullptr);
    EXPECT_EQ(Lines(again), Lines(data)) << threads << " threads";
  }
  DatagenOptions deeper = o;
  deeper.labelDepth = 3;
  std::vector<LabelledPosition> other = data;
  RelabelPositions(deeper, other, pool, nullptr);
  EXPECT_NE(Lines(other), Lines(data));
}

TEST(LearnedDataFile, LinesRoundTripAndBrokenOnesAreRefused) {
  std::mt19937_64 rng(17);
  for (int i = 0; i < 200; ++i) {
    LabelledPosition p;
    RandomGamePosition(rng, static_cast<int>(rng() % 61), p.own, p.opp);
    p.value = static_cast<float>(static_cast<int>(rng() % 513) - 256) / 4;  // quarters in +-64
    LabelledPosition back;
    ASSERT_TRUE(ParseLabelled(FormatLabelled(p), back)) << FormatLabelled(p);
    EXPECT_EQ(back.own, p.own);
    EXPECT_EQ(back.opp, p.opp);
    EXPECT_EQ(back.value, p.value);
  }

  struct Case {
    const char* line;
    bool good;
  };
  const Case cases[] = {
      {"0000000810000000 0000001008000000 -2.00\n", true},
      {"0000000810000000 0000001008000000 64.00", true},  // the last line may lack its end
      {"0000000810000000 0000001008000000 0.50\r\n", true},
      {"0000000810000000 0000001008000000 -64\n", true},
      {"", false},
      {"\n", false},
      {"0000000810000000 0000001008000000\n", false},         // no value
      {"0000000810000000 0000001008000000 2.00 7\n", false},  // more than a value
      {"0000000810000000 0000001018000000 2.00\n", false},    // a square of both sides
      {"0000000810000000 0000001008000000 64.25\n", false},   // beyond any final score
      {"0000000810000000 0000001008000000 nan\n", false},
      {"0000000810000000 0000001008000000 inf\n", false},
      {"00000008100000000 0000001008000000 2.00\n", false},  // 17 digits
      {"000000081000000g 0000001008000000 2.00\n", false},
      {"000000081000000000000010080000002.00\n", false},  // no blanks between the fields
      {"0000000810000000 0000001008000000 2.00x\n", false},
  };
  for (const Case& c : cases) {
    LabelledPosition p;
    EXPECT_EQ(ParseLabelled(c.line, p), c.good) << "'" << c.line << "'";
  }
}

TEST(LearnedDataFile, ReaderNamesTheFileAndTheBrokenLine) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("orv-data-" + std::to_string(::getpid()) + ".txt"))
          .string();
  const std::string good = "0000000810000000 0000001008000000 -2.00\n";
  const auto readBack = [&](const std::string& text, std::vector<LabelledPosition>& out,
                            std::string& error) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return ReadDataFile(path, out, error);
  };
  std::vector<LabelledPosition> out;
  std::string error;
  ASSERT_TRUE(readBack(good + good + good.substr(0, good.size() - 1), out, error)) << error;
  EXPECT_EQ(out.size(), 3u);

  struct Case {
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {good + good + "0000000810000000 zz 1.00\n" + good, path + ":3: not a labelled position"},
      {good + "0000000810000000 0000001008000000 -2.00 f5f5\n",
       path + ":2: not a labelled position"},
      {good + good + std::string(1000, '0') + "\n", path + ":3: not a labelled position"},
      {"\n" + good, path + ":1: not a labelled position"},
  };
  for (const Case& c : cases) {
    out.clear();
    EXPECT_FALSE(readBack(c.text, out, error));
    EXPECT_EQ(error, c.says);
  }
  std::filesystem::remove(path);
  EXPECT_FALSE(ReadDataFile(path, out, error));
  EXPECT_EQ(error, path + ": cannot be read");
}

// The sorted lines of positions: a data set compared as a set with labels.
std::vector<std::string> SortedLines(const std::vector<LabelledPosition>& data) {
  std::vector<std::string> lines = Lines(data);
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<LabelledPosition> ReadBack(const std::string& text) {
  std::vector<LabelledPosition> back;
  EXPECT_TRUE(ParseDataText(text, back)) << text;
  return back;
}

// Labels of play packed into game lines come back as the same positions
// with the same labels, about a line a game; shuffled, with a duplicate and
// with positions no other follows (search labels), they come back all the
// same, each once.
TEST(LearnedDataFile, GameLinesGiveThePositionsBack) {
  DatagenOptions o = PlayLabelsRun();
  o.games = 16;
  ThreadPool pool(3);
  std::vector<LabelledPosition> data = GenerateData(o, pool, nullptr);
  ASSERT_GT(data.size(), 16u * 20);
  const std::string packed = PackData(data);
  EXPECT_EQ(SortedLines(ReadBack(packed)), SortedLines(data));
  EXPECT_LE(std::count(packed.begin(), packed.end(), '\n'), 2 * o.games);

  std::mt19937_64 rng(41);
  std::shuffle(data.begin(), data.end(), rng);
  data.push_back(data[7]);
  DatagenOptions search = SmallRun();
  search.exact = false;
  search.eval = &StartingEval();
  for (const LabelledPosition& p : GenerateData(search, pool, nullptr)) data.push_back(p);
  EXPECT_EQ(SortedLines(ReadBack(PackData(data))), SortedLines(data));
}

// A game line stands for its position and every later one where the side to
// move has a move, the label changing sign with the side to move (and so
// keeping it across a pass); any ply that is not legal refuses the line.
TEST(LearnedDataFile, GameLinesReplayByTheRules) {
  const std::string start = "0000000810000000 0000001008000000 ";  // black to move
  struct Case {
    std::string line;
    bool good;
    std::vector<float> values;  // of the positions it stands for
  };
  std::vector<Case> cases = {
      {start + "2.00 f5d6\n", true, {2, -2, 2}}, {start + "-3.00 d3\n", true, {-3, 3}},
      {start + "2.00 f5f5\n", false, {}},  // a square taken
      {start + "2.00 f5a1\n", false, {}},  // no disc turned
      {start + "2.00 pa\n", false, {}},    // a pass with a move
      {start + "2.00 f5d\n", false, {}},   // half a ply
      {start + "2.00 f5 d6\n", false, {}},       {start + "2.00 f5i9\n", false, {}},
  };
  // A position whose side to move leaves the other side without a move: the
  // pass, written out, keeps the label with the side that moves again.
  std::mt19937_64 rng(9);
  Bits own = 0, opp = 0;
  int square = kNoSquare;
  while (square == kNoSquare) {
    RandomGamePosition(rng, 30 + static_cast<int>(rng() % 30), own, opp);
    for (Bits legal = LegalMoves(own, opp); legal && square == kNoSquare; legal &= legal - 1) {
      const int s = LowestSquare(legal);
      const Bits f = Flips(own, opp, s);
      const Bits childOwn = opp ^ f, childOpp = own | f | SquareBit(s);
      if (!LegalMoves(childOwn, childOpp) && LegalMoves(childOpp, childOwn)) square = s;
    }
  }
  const std::string head = FormatLabelled({own, opp, 5}).substr(0, 34);
  const std::string move = TranscriptSquare(SquareOf(square));
  cases.push_back({head + "5.00 " + move + "pa\n", true, {5, 5}});
  cases.push_back({head + "5.00 " + move + "\n", true, {5}});  // no position to move in
  cases.push_back({head + "5.00 " + move + "papa\n", false, {}});
  for (const Case& c : cases) {
    std::vector<LabelledPosition> out(1);  // a refusal appends nothing
    EXPECT_EQ(ParseDataLine(c.line, out), c.good) << c.line;
    ASSERT_EQ(out.size(), c.values.size() + 1) << c.line;
    for (size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(out[i + 1].value, c.values[i]) << c.line;
      EXPECT_TRUE(LegalMoves(out[i + 1].own, out[i + 1].opp)) << c.line;
    }
  }
  LabelledPosition p;
  EXPECT_FALSE(ParseLabelled(start + "2.00 f5d6\n", p)) << "a game line is no position's line";
}

TEST(LearnedHeldOut, TheHashDecidesAndEachPhaseTakesItsEmpties) {
  std::mt19937_64 rng(23);
  std::vector<LabelledPosition> all;
  for (int i = 0; i < 6000; ++i) {
    LabelledPosition p;
    RandomGamePosition(rng, static_cast<int>(rng() % 61), p.own, p.opp);
    all.push_back(p);
  }
  // The held-out share of the shipped weights: the hash written out literally.
  size_t heldOut = 0;
  for (const LabelledPosition& p : all) {
    uint64_t h =
        p.own * 0x9E3779B97F4A7C15ull ^ (p.opp + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    ASSERT_EQ(IsHeldOut(p.own, p.opp, 10), h % 10 == 0);
    heldOut += h % 10 == 0;
  }
  EXPECT_GT(heldOut, all.size() / 14);
  EXPECT_LT(heldOut, all.size() / 7);

  const DataByEmpties split = SplitByEmpties(all, 10);
  // The phase from 25 empty squares (25..28 in phases of four).
  constexpr int kPhase = 24 / kEmptiesPerPhase, kSpread = 2, kLast = 24 + kEmptiesPerPhase;
  const PhaseData d = SelectPhase(split, kPhase, kSpread);
  size_t wantTrain = 0, wantHoldout = 0;
  for (const LabelledPosition& p : all) {
    const int e = PopCount(~(p.own | p.opp));
    if (IsHeldOut(p.own, p.opp, 10))
      wantHoldout += e >= 25 && e <= kLast;
    else
      wantTrain += e >= 25 - kSpread && e <= kLast + kSpread;
  }
  EXPECT_EQ(d.train.size(), wantTrain);
  EXPECT_EQ(d.holdout.size(), wantHoldout);
  for (const LabelledPosition& p : d.holdout) EXPECT_TRUE(IsHeldOut(p.own, p.opp, 10));

  // A limit keeps that many distinct training positions, the same ones each time.
  const PhaseData limited = SelectPhase(split, kPhase, kSpread, 40);
  ASSERT_EQ(limited.train.size(), 40u);
  std::set<std::pair<Bits, Bits>> full, kept;
  for (const LabelledPosition& p : d.train) full.insert({p.own, p.opp});
  for (const LabelledPosition& p : limited.train) kept.insert({p.own, p.opp});
  for (const auto& k : kept) EXPECT_TRUE(full.count(k));
  EXPECT_EQ(Lines(SelectPhase(split, kPhase, kSpread, 40).train), Lines(limited.train));
  EXPECT_EQ(limited.holdout.size(), d.holdout.size());
}

TEST(LearnedWeights, APhaseIsFittedWhenAnyOfItsWeightsIsNotZero) {
  LearnedWeights w = ZeroWeights();
  w.phases[3][17] = 1;                                                // a pattern weight
  w.phases[kPhaseCount - 1][Patterns().patternWeights + kBias] = -1;  // a global one
  LearnedEval eval;
  BuildLearnedEval(w, eval);
  for (int phase = 0; phase < kPhaseCount; ++phase)
    EXPECT_EQ(PhaseFitted(eval, phase), phase == 3 || phase == kPhaseCount - 1) << phase;
}

}  // namespace
}  // namespace orv::learned
