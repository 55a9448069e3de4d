// ORVEX's static evaluation.

#include "eval/eval.h"

namespace orv {

// Index 0 is unused. Only a level 5 disc counts for much: a lead of two such discs adds 2.0, while
// one at a lower level costs its owner 0.001.
const double LevelWeight[6] = {0.0, -0.001, -0.001, -0.001, -0.001, 1.0};

namespace {

// Offsets are (column - 1) * 8 + row - 1, so G2 is 6 * 8 + 1 = 49.
constexpr int kA1 = 0, kA2 = 1, kA7 = 6, kA8 = 7, kB1 = 8, kB2 = 9, kB7 = 14, kB8 = 15;
constexpr int kG1 = 48, kG2 = 49, kG7 = 54, kG8 = 55, kH1 = 56, kH2 = 57, kH7 = 62, kH8 = 63;
constexpr Bits kCorners = SquareBit(kA1) | SquareBit(kA8) | SquareBit(kH1) | SquareBit(kH8);

inline bool Has(Bits b, int offset) { return (b >> offset) & 1; }

// X-square next to an empty corner, in the fixed order of the pairs.
struct XPair {
  int x, corner;
};
constexpr XPair kXPairs[4] = {{kB2, kA1}, {kB7, kA8}, {kG2, kH1}, {kG7, kH8}};

// C-square, its corner, the other C-square of the same edge.
struct CTriple {
  int c, corner, other;
};
constexpr CTriple kCTriples[8] = {{kA2, kA1, kA7}, {kB1, kA1, kG1}, {kA7, kA8, kA2},
                                  {kB8, kA8, kG8}, {kH2, kH1, kH7}, {kG1, kH1, kB1},
                                  {kG8, kH8, kB8}, {kH7, kH8, kH2}};

}  // namespace

double Evaluate(Bits own, Bits opp, const StabilityFeatures& features, Side side) {
  const SideFeatures& fs = features.of(side);
  const SideFeatures& fo = features.of(Opponent(side));
  double v = 0;
  // Keep the grouping of this sum: floating-point addition is not associative, and another order
  // can change the last bits of the value.
  for (int i = 1; i <= 5; ++i)
    v = (LevelWeight[i] * LevelOf(fs, i) + v) - LevelWeight[i] * LevelOf(fo, i);

  const Bits ownMoves = LegalMoves(own, opp);
  const Bits oppMoves = LegalMoves(opp, own);
  const int ms = PopCount(ownMoves), mo = PopCount(oppMoves);
  // The lead in moves is measured against the smaller count: 6 moves to 2 gives 0.1 * 4 / 2 = 0.2.
  // A zero count takes the flat 1.5 instead, which also avoids dividing by zero.
  if (ms > mo) {
    if (mo > 0)
      v = v + 0.1 * (ms - mo) / mo;
    else
      v = v + 1.5;
  } else {
    if (ms > 0)
      v = v - 0.1 * (mo - ms) / ms;
    else
      v = v - 1.5;
  }

  // Charged once, however many corners the opponent can take.
  if (oppMoves & kCorners) v = v - 1.0;

  // The corner-region terms all need an empty corner.
  const Bits empty = ~(own | opp);
  if (empty & kCorners) {
    for (const XPair& p : kXPairs)
      if (Has(own, p.x) && Has(empty, p.corner)) v = v - 0.2;
    for (const XPair& p : kXPairs)
      if (Has(opp, p.x) && Has(empty, p.corner)) v = v + 0.2;
    // Holding the edge's other C-square too waives the charge: A2 alone beside an empty A1 costs
    // 0.03, A2 with A7 nothing.
    for (const CTriple& t : kCTriples)
      if (Has(own, t.c) && Has(empty, t.corner) && !Has(own, t.other)) v = v - 0.03;
    for (const CTriple& t : kCTriples)
      if (Has(opp, t.c) && Has(empty, t.corner) && !Has(opp, t.other)) v = v + 0.03;
  }

  // A side without discs overrides all the terms above; the value becomes the plain disc count,
  // negative when `side` is the one wiped out.
  if (fs.Discs == 0) v = -fo.Discs;
  if (fo.Discs == 0) v = fs.Discs;
  return v;
}

double Evaluate(const Board& board, const StabilityFeatures& features, Side side) {
  const BitPosition p = ToBits(board, side);
  return Evaluate(p.own, p.opp, features, side);
}

}  // namespace orv
