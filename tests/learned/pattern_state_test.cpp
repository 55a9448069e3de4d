// The evaluation kept up to date move by move: along random walks of moves,
// passes and take-backs, as a search makes them, the state's indices are
// those made afresh from the bitboards, its value is Evaluate's and
// EvaluatePortable's, and so is a child's value made from it in passing; and the global features it
// adds against their literal form on byte boards.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board/bitboard.h"
#include "learned/learned_eval.h"
#include "learned/learned_search.h"
#include "learned/patterns.h"
#include "learned/random_eval.h"
#include "reference/board_reference.h"

namespace orv::learned {
namespace {

// The global features square by square: moves by the reference rules, and
// the empty squares with a disc of the other side among their neighbours.
std::array<int, kGlobalFeatureCount> LiteralGlobalFeatures(const Board& board, Side side) {
  std::array<int, kGlobalFeatureCount> g{};
  int empties = 0;
  for (int column = 1; column <= 8; ++column)
    for (int row = 1; row <= 8; ++row) {
      if (board.at(column, row) != kEmpty) continue;
      ++empties;
      Board next;
      uint8_t legal = 0;
      ref::RefPlayMove(board, column, row, side, next, legal);
      g[kOwnMobility] += legal ? 1 : 0;
      ref::RefPlayMove(board, column, row, Opponent(side), next, legal);
      g[kOppMobility] += legal ? 1 : 0;
      bool nextToOpp = false, nextToOwn = false;
      for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr) {
          const int c = column + dc, r = row + dr;
          if ((dc == 0 && dr == 0) || c < 1 || c > 8 || r < 1 || r > 8) continue;
          nextToOpp = nextToOpp || board.at(c, r) == Opponent(side);
          nextToOwn = nextToOwn || board.at(c, r) == side;
        }
      g[kOwnPotential] += nextToOpp ? 1 : 0;
      g[kOppPotential] += nextToOwn ? 1 : 0;
    }
  g[kOddEmpties] = empties & 1;
  g[kBias] = 1;
  return g;
}

TEST(LearnedGlobalFeatures, MatchTheLiteralForm) {
  std::mt19937_64 rng(31);
  for (int trial = 0; trial < 2000; ++trial) {
    const Board board = trial % 3 == 0 ? ref::RandomFilledBoard(rng, static_cast<int>(rng() % 20))
                                       : ref::RandomPlayoutBoard(rng, static_cast<int>(rng() % 61));
    const Side side = rng() % 2 ? kBlack : kWhite;
    const BitPosition p = ToBits(board, side);
    ASSERT_EQ(GlobalFeatures(p.own, p.opp), LiteralGlobalFeatures(board, side))
        << "trial " << trial;
  }
}

struct WalkNode {
  Bits own, opp;
  PatternState state;
};

// A walk as a search goes: mostly a random move, sometimes a pass (also
// where a move exists: the state must follow any change of sides), and
// take-backs to an earlier node whose state was left as it was.
void CheckWalk(const LearnedEval& eval, std::mt19937_64& rng, int steps) {
  std::vector<WalkNode> path;
  const BitPosition start = ToBits(ref::RandomPlayoutBoard(rng, static_cast<int>(rng() % 20)),
                                   rng() % 2 ? kBlack : kWhite);
  path.push_back(WalkNode{start.own, start.opp, MakePatternState(eval, start.own, start.opp)});
  for (int step = 0; step < steps; ++step) {
    const WalkNode& node = path.back();
    const PatternState fresh = MakePatternState(eval, node.own, node.opp);
    ASSERT_EQ(node.state.moverIndices, fresh.moverIndices) << "step " << step;
    ASSERT_EQ(node.state.opponentIndices, fresh.opponentIndices) << "step " << step;
    if (~(node.own | node.opp)) {
      const int value = Evaluate(eval, node.own, node.opp);
      ASSERT_EQ(EvaluatePatterns(eval, node.state, node.own, node.opp), value) << "step " << step;
      ASSERT_EQ(EvaluatePortable(eval, node.own, node.opp), value) << "step " << step;
    } else {
      ASSERT_EQ(LeafValue(eval, node.state, node.own, node.opp), FinalValue(node.own, node.opp));
    }
    int moves = -1;
    LeafValue(eval, node.state, node.own, node.opp, &moves);
    ASSERT_EQ(moves, PopCount(LegalMoves(node.own, node.opp)));

    const uint64_t r = rng() % 16;
    Bits legal = LegalMoves(node.own, node.opp);
    const bool over = !legal && !LegalMoves(node.opp, node.own);
    if (path.size() > 1 && (r < 5 || over)) {
      path.resize(path.size() - 1 - rng() % std::min<size_t>(path.size() - 1, 3));
    } else if (over) {
      return;
    } else if (!legal || r == 15) {
      WalkNode next{node.opp, node.own, {}};
      PassPatterns(node.state, next.state);
      path.push_back(next);
    } else {
      const int x = NthSquare(legal, static_cast<int>(rng() % PopCount(legal)));
      const Bits f = Flips(node.own, node.opp, x);
      WalkNode next{node.opp ^ f, node.own | f | SquareBit(x), {}};
      PlayPatterns(eval, node.state, x, f, next.state);
      HalfPatternState half{};
      PlayPatterns(eval, node.state, x, f, half);
      ASSERT_EQ(half.opponentIndices, next.state.opponentIndices) << "step " << step;
      if (~(next.own | next.opp)) {
        ASSERT_EQ(EvaluateAfterMove(eval, node.state, x, f, next.own, next.opp,
                                    GlobalFeatures(next.own, next.opp)),
                  Evaluate(eval, next.own, next.opp))
            << "step " << step;
        // The half state is all that the child's children, as leaves, read.
        if (const Bits replies = LegalMoves(next.own, next.opp)) {
          const int y = LowestSquare(replies);
          const Bits g = Flips(next.own, next.opp, y);
          const Bits leafOwn = next.opp ^ g, leafOpp = next.own | g | SquareBit(y);
          if (~(leafOwn | leafOpp)) {
            ASSERT_EQ(EvaluateAfterMove(eval, half, y, g, leafOwn, leafOpp,
                                        GlobalFeatures(leafOwn, leafOpp)),
                      Evaluate(eval, leafOwn, leafOpp))
                << "step " << step;
          }
        }
      }
      path.push_back(next);
    }
  }
}

// Random weights of several spreads: the widest push sums past the clamp.
TEST(LearnedPatternState, FollowsRandomWalksExactly) {
  for (const auto& [seed, spread] : {std::pair<uint64_t, int>{17, 200}, {18, 2000}, {19, 30000}}) {
    const LearnedEval& eval = test::RandomEval(seed, spread);
    std::mt19937_64 rng(seed);
    for (int walk = 0; walk < 60; ++walk) {
      CheckWalk(eval, rng, 400);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace orv::learned
