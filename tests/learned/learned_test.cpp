// The learned evaluation: every instance's index against a literal reading of
// its shape through the board's symmetries, the gathering evaluation against
// the portable one and against the plain sum of the weights, equal values for
// the eight images of a position, the weights file's round trip and refusals,
// and the shallow search against plain minimax and the exact solver.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "analysis/exact_solver.h"
#include "board/bitboard.h"
#include "learned/game_positions.h"
#include "learned/learned_eval.h"
#include "learned/learned_search.h"
#include "learned/patterns.h"
#include "learned/plain_minimax.h"
#include "learned/random_eval.h"
#include "platform/thread_pool.h"
#include "reference/board_reference.h"

namespace orv::learned {
namespace {

using test::RandomGamePosition;

using test::RandomWeights;

// The shape's index read literally: for every symmetry that maps the shape's
// squares onto the instance's, the digits in the shape's own order; the least.
uint32_t LiteralIndex(const PatternInstance& inst, Bits own, Bits opp) {
  const PatternShape& shape = kPatternShapes[inst.shape];
  uint32_t best = UINT32_MAX;
  for (int s = 0; s < 8; ++s) {
    Bits mask = 0;
    for (int j = 0; j < shape.size; ++j) mask |= SquareBit(MapSquare(s, shape.squares[j]));
    if (mask != inst.mask) continue;
    uint32_t index = 0, weight = 1;
    for (int j = 0; j < shape.size; ++j, weight *= 3) {
      const Bits bit = SquareBit(MapSquare(s, shape.squares[j]));
      index += weight * ((own & bit) ? 1 : (opp & bit) ? 2 : 0);
    }
    best = std::min(best, index);
  }
  return best;
}

TEST(LearnedPatterns, SeventyInstancesOfSeventeenShapes) {
  const PatternSet& set = Patterns();
  EXPECT_EQ(kPatternShapes.size(), 17u);
  EXPECT_EQ(set.instances.size(), 70u);
  // The evaluation's constant layout is the one the set works out.
  EXPECT_EQ(set.patternWeights, kPhaseTableEntries);
  EXPECT_EQ(set.shapeOffset.back() + PowerOf3(kPatternShapes.back().size),
            static_cast<uint32_t>(kCountOffset));
  // Every shape's images cover the board's symmetric places: each square is in
  // the same number of instances as its images.
  std::array<int, 64> cover{};
  for (const PatternInstance& inst : set.instances)
    for (Bits b = inst.mask; b; b &= b - 1) ++cover[LowestSquare(b)];
  for (int sq = 0; sq < 64; ++sq)
    for (int s = 0; s < 8; ++s) EXPECT_EQ(cover[sq], cover[MapSquare(s, sq)]) << sq;
}

// Every configuration of every instance's squares: the pattern state's index
// (the digits' sums), read through the shape's canonical table, is the least
// index of the literal reading over the symmetries, and the bit gathers'
// table gives the state's index. So is every index of a shape's own squares.
TEST(LearnedPatterns, EveryIndexTurnsIntoTheLiteralCanonicalOne) {
  const PatternSet& set = Patterns();
  const auto position = [](const std::vector<int>& squares, uint32_t index, Bits& own, Bits& opp) {
    own = opp = 0;
    for (int sq : squares) {
      if (index % 3 == 1) own |= SquareBit(sq);
      if (index % 3 == 2) opp |= SquareBit(sq);
      index /= 3;
    }
  };
  for (size_t i = 0; i < set.instances.size(); ++i) {
    const PatternInstance& inst = set.instances[i];
    std::vector<int> squares;
    for (Bits b = inst.mask; b; b &= b - 1) squares.push_back(LowestSquare(b));
    const std::vector<uint32_t>& canonical = set.canonical[inst.shape];
    for (uint32_t index = 0; index < PowerOf3(inst.size); ++index) {
      Bits own, opp;
      position(squares, index, own, opp);
      const uint16_t stateIndex = MakePatternState(set.squareDigit, own, opp).moverIndices[i];
      ASSERT_EQ(canonical.at(stateIndex), LiteralIndex(inst, own, opp))
          << inst.mask << " " << index;
      uint32_t ownBits = 0, oppBits = 0;
      for (size_t r = 0; r < squares.size(); ++r) {
        ownBits |= ((own >> squares[r]) & 1) << r;
        oppBits |= ((opp >> squares[r]) & 1) << r;
      }
      ASSERT_EQ(inst.bitsToShape[ownBits] + 2 * inst.bitsToShape[oppBits], stateIndex);
    }
  }
  for (size_t k = 0; k < kPatternShapes.size(); ++k) {
    const PatternShape& shape = kPatternShapes[k];
    PatternInstance self;
    self.shape = static_cast<int>(k);
    self.mask = ShapeMask(shape, 0);
    const std::vector<int> squares(shape.squares.begin(), shape.squares.begin() + shape.size);
    for (uint32_t index = 0; index < set.canonical[k].size(); ++index) {
      Bits own, opp;
      position(squares, index, own, opp);
      ASSERT_EQ(set.canonical[k][index], LiteralIndex(self, own, opp))
          << shape.name << " " << index;
    }
  }
}

TEST(LearnedPatterns, IndicesAndValuesMatchTheLiteralFormOnAllImages) {
  std::mt19937_64 rng(7);
  LearnedEval eval;
  const LearnedWeights weights = RandomWeights(rng);
  BuildLearnedEval(weights, eval);
  const PatternSet& set = Patterns();
  for (int trial = 0; trial < 400; ++trial) {
    Bits own, opp;
    RandomGamePosition(rng, static_cast<int>(rng() % 60), own, opp);
    if (!(~(own | opp))) continue;
    const Features f = ExtractFeatures(own, opp);
    int literal = 0;
    const std::vector<int16_t>& w = weights.phases[PhaseOf(PopCount(~(own | opp)))];
    for (size_t i = 0; i < set.instances.size(); ++i) {
      const uint32_t index = LiteralIndex(set.instances[i], own, opp);
      ASSERT_EQ(f.pattern[i], set.instances[i].tableOffset + index) << "instance " << i;
      literal += w[set.instances[i].tableOffset + index];
    }
    // A count's table entry.
    ASSERT_EQ(f.patternCount, kTableReads);
    for (int k = 0; k < kCountTables; ++k) {
      ASSERT_LT(f.global[k], kCountTableSize);
      const int entry = kCountOffset + k * kCountTableSize + f.global[k];
      ASSERT_EQ(f.pattern[set.instances.size() + k], static_cast<uint32_t>(entry)) << "count " << k;
      literal += w[entry];
    }
    for (int k = 0; k < kGlobalFeatureCount; ++k)
      literal += w[set.patternWeights + k] * f.global[k];
    literal = std::clamp(literal, -kEvalLimit, kEvalLimit);
    const int value = Evaluate(eval, own, opp);
    ASSERT_EQ(value, literal);
    ASSERT_EQ(EvaluatePortable(eval, own, opp), literal);
    for (int s = 1; s < 8; ++s)
      ASSERT_EQ(Evaluate(eval, MapBits(s, own), MapBits(s, opp)), value) << "symmetry " << s;
  }
}

// ---- The weights file ----------------------------------------------------------------

class WeightsFile : public ::testing::Test {
 protected:
  std::string path = (std::filesystem::temp_directory_path() /
                      ("orv-weights-" + std::to_string(::getpid()) + ".bin"))
                         .string();
  void TearDown() override { std::filesystem::remove(path); }

  std::vector<char> Bytes() {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void Put(const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Refusal() {
    LearnedWeights w;
    std::string error;
    EXPECT_FALSE(ReadWeightsFile(path, w, error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    return error;
  }
};

TEST_F(WeightsFile, RoundTripsExactly) {
  std::mt19937_64 rng(3);
  const LearnedWeights w = RandomWeights(rng);
  std::string error;
  ASSERT_TRUE(WriteWeightsFile(path, w, error)) << error;
  LearnedWeights back;
  ASSERT_TRUE(ReadWeightsFile(path, back, error)) << error;
  EXPECT_EQ(back.phases, w.phases);
}

TEST_F(WeightsFile, RefusesMissingTruncatedForeignAndDamagedFiles) {
  EXPECT_NE(Refusal().find("no weights file"), std::string::npos);
  std::string error;
  ASSERT_TRUE(WriteWeightsFile(path, ZeroWeights(), error));
  const std::vector<char> good = Bytes();

  struct Case {
    const char* what;
    size_t at;   // byte changed (or the length kept, for a cut)
    int change;  // added to the byte; 0: cut the file at `at`
    const char* says;
  };
  const Case cases[] = {
      {"cut in the header", 20, 0, "not a weights file"},
      {"cut in the weights", good.size() / 2, 0, "truncated"},
      {"cut in the checksum", good.size() - 3, 0, "truncated"},
      {"other magic", 0, 1, "not a weights file"},
      {"other version", 8, 1, "version"},
      {"other pattern set", 12, 1, "another set of patterns"},
      {"other phase count", 16, 1, " phases, this tool reads "},
      {"a weight changed", good.size() / 2, 1, "checksum"},
      {"the checksum changed", good.size() - 1, 1, "checksum"},
  };
  for (const Case& c : cases) {
    std::vector<char> bytes = good;
    if (c.change == 0)
      bytes.resize(c.at);
    else
      bytes[c.at] = static_cast<char>(bytes[c.at] + c.change);
    Put(bytes);
    EXPECT_NE(Refusal().find(c.says), std::string::npos) << c.what;
  }
  std::vector<char> longer = good;
  longer.push_back(0);
  Put(longer);
  EXPECT_NE(Refusal().find("too long"), std::string::npos);
}

// ---- The shallow search ------------------------------------------------------------

// Values to depths 0..3 are plain minimax's, fail-soft bounds of it in a
// window, and a best move reaches the value; at the root a finished game is
// its final score at any depth.
TEST(LearnedSearch, AgreesWithPlainMinimaxAtDepthsZeroToThree) {
  std::mt19937_64 rng(5);
  LearnedEval eval;
  BuildLearnedEval(RandomWeights(rng), eval);
  for (int trial = 0; trial < 300; ++trial) {
    Board board;
    Side side;
    test::PlainTestPosition(rng, board, side);
    const BitPosition p = ToBits(board, side);
    for (int depth = 0; depth <= 3; ++depth) {
      const int expected = test::PlainMinimax(eval, board, side, depth);
      uint64_t nodes = 0;
      ASSERT_EQ(SearchValue(eval, p.own, p.opp, depth, -kEvalLimit - 1, kEvalLimit + 1, nodes),
                expected)
          << "trial " << trial << " depth " << depth;
      const int alpha = expected + static_cast<int>(rng() % 2001) - 1000, beta = alpha + 1;
      const int bound = SearchValue(eval, p.own, p.opp, depth, alpha, beta, nodes);
      if (expected <= alpha) {
        EXPECT_LE(bound, alpha);
        EXPECT_GE(bound, expected);
      } else {
        EXPECT_GE(bound, beta);
        EXPECT_LE(bound, expected);
      }

      const LearnedSearchResult r = SearchLearned(eval, p.own, p.opp, depth);
      if (test::PlainGameOver(board)) {
        EXPECT_EQ(r.value, test::PlainFinalValue(board, side));
        EXPECT_EQ(r.move, kNoSquare);
        continue;
      }
      ASSERT_EQ(r.value, expected) << "trial " << trial << " depth " << depth;
      if (depth == 0 || !LegalMoves(p.own, p.opp)) {
        EXPECT_EQ(r.move, kNoSquare);
        continue;
      }
      ASSERT_NE(r.move, kNoSquare);
      Board next;
      uint8_t legal = 0;
      ref::RefPlayMove(board, ColumnOf(r.move), RowOf(r.move), side, next, legal);
      ASSERT_TRUE(legal);
      EXPECT_EQ(-test::PlainMinimax(eval, next, Opponent(side), depth - 1), expected);
    }
  }
}

// A search to the end of the game (as `estimate --depth D` with D at least
// the empty squares) scores full boards by their final score, so its value
// is the exact solver's, with passes and early ends on dense random boards.
TEST(LearnedSearch, ToTheEndIsTheExactValue) {
  std::mt19937_64 rng(9);
  LearnedEval eval;
  BuildLearnedEval(RandomWeights(rng), eval);
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver, size_t{1} << 20);
  for (int trial = 0; trial < 300; ++trial) {
    const int empties = 1 + trial % 6;
    Bits own, opp;
    if (trial % 2) {
      const BitPosition p = ToBits(ref::RandomFilledBoard(rng, empties), kBlack);
      own = p.own;
      opp = p.opp;
    } else {
      RandomGamePosition(rng, 60 - empties, own, opp);
    }
    const int exact = analysis::SolveExact(solver, own, opp).value * kEvalScale;
    const int left = PopCount(~(own | opp));
    for (int depth : {left, left + 2})
      ASSERT_EQ(SearchLearned(eval, own, opp, depth).value, exact)
          << "trial " << trial << " depth " << depth;
  }
}

}  // namespace
}  // namespace orv::learned
