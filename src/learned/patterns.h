#pragma once
// The learned evaluation's features, declared once as data: the board
// patterns (edges with their X-squares, corner blocks of 2 x 5 and 3 x 3, the
// lines two to four squares in from an edge, the diagonals of length 4 to 8,
// the corner triangles of ten squares, an edge's corners and middle four
// squares with the four next to those on the second line, and four more of
// ten squares: the second line with the corners, an edge's inner six squares
// with the middle four of the second line, the edge with the second line's
// middle two, the second line's inner six with the middle four of the
// third), a few global
// counts (mobility, potential mobility, parity) and a table of values for each
// count of moves and potential moves. Extraction, training and evaluation all
// read this declaration.
//
// Every pattern is a list of squares; its images under the eight symmetries of
// the board share one weight table. An image with the same squares as another
// is one instance: the 70 instances are the pattern look-ups of one
// evaluation. A square's state is a base-3 digit, 0 empty, 1 the side to move,
// 2 the opponent.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "board/bitboard.h"

namespace orv::learned {

constexpr int kMaxPatternSquares = 10;
constexpr int kInstanceCount = 70;       // the pattern look-ups of one evaluation
constexpr int kMaxPatternIndex = 59049;  // 3^10

// A pattern's squares as board offsets, in the order of its digits (digit i
// has weight 3^i in the pattern's index).
struct PatternShape {
  const char* name;
  int size;
  std::array<int8_t, kMaxPatternSquares> squares;
};

// A shape from its squares as (x, y) = (column - 1, row - 1).
constexpr PatternShape Shape(const char* name, std::initializer_list<std::pair<int, int>> squares) {
  PatternShape s{name, static_cast<int>(squares.size()), {}};
  int j = 0;
  for (const auto& [x, y] : squares) s.squares[j++] = static_cast<int8_t>(x * 8 + y);
  return s;
}

// The shapes, in the order of their weight tables.
inline constexpr std::array<PatternShape, 17> kPatternShapes = {
    Shape("edge+2X",
          {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {1, 1}, {6, 1}}),
    Shape("corner2x5",
          {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}),
    Shape("corner3x3", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}),
    Shape("line2", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}),
    Shape("line3", {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}),
    Shape("line4", {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}),
    Shape("diag8", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}),
    Shape("diag7", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}}),
    Shape("diag6", {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}}),
    Shape("diag5", {{0, 3}, {1, 4}, {2, 5}, {3, 6}, {4, 7}}),
    Shape("diag4", {{0, 4}, {1, 5}, {2, 6}, {3, 7}}),
    Shape("triangle",
          {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}}),
    Shape("corner-block",
          {{0, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {7, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}),
    Shape("line2+corners",
          {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {0, 0}, {7, 0}}),
    Shape("edge-inner",
          {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}),
    Shape("edge+middle2",
          {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {3, 1}, {4, 1}}),
    Shape("second-inner",
          {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}),
};

// The board's symmetry `s` (0..7) applied to a square.
constexpr int MapSquare(int s, int offset) {
  int x = offset / 8, y = offset % 8;
  if (s & 4) std::swap(x, y);
  if (s & 1) x = 7 - x;
  if (s & 2) y = 7 - y;
  return x * 8 + y;
}

constexpr uint32_t PowerOf3(int n) { return n == 0 ? 1 : 3 * PowerOf3(n - 1); }

// The squares of the shape's image under symmetry `s`.
constexpr Bits ShapeMask(const PatternShape& shape, int s) {
  Bits m = 0;
  for (int j = 0; j < shape.size; ++j) m |= SquareBit(MapSquare(s, shape.squares[j]));
  return m;
}

// The instances, worked out at compile time: every shape's images with
// distinct squares, shape by shape in the order of the symmetries, and where
// each shape's weights start in a phase's vector. The evaluation's table
// reads take these offsets as constants.
struct InstanceSquares {
  int shape;
  Bits mask;
  int tableOffset;
};
constexpr std::array<InstanceSquares, kInstanceCount> MakeInstanceSquares() {
  std::array<InstanceSquares, kInstanceCount> result{};
  int n = 0, offset = 0;
  for (int k = 0; k < static_cast<int>(kPatternShapes.size()); ++k) {
    const int first = n;
    for (int s = 0; s < 8; ++s) {
      const Bits mask = ShapeMask(kPatternShapes[k], s);
      bool seen = false;
      for (int i = first; i < n; ++i) seen = seen || result[i].mask == mask;
      if (!seen) result.at(n++) = InstanceSquares{k, mask, offset};  // at(): the count must agree
    }
    offset += static_cast<int>(PowerOf3(kPatternShapes[k].size));
  }
  if (n != kInstanceCount) throw "the declaration and kInstanceCount disagree";
  return result;
}
inline constexpr std::array<InstanceSquares, kInstanceCount> kInstances = MakeInstanceSquares();

// One look-up of an evaluation: the squares of one image of a shape, and
// its index in the shape's digit order read through one symmetry that maps
// the shape onto these squares: each square's digit weight (`squareDigit`
// below), a disc of the side to move counting it once, a disc of the
// opponent twice. Every form of the evaluation reads this one index: the
// search's pattern state keeps the sums up to date move by move, and
// `bitsToShape` gives, from the instance's squares of one side gathered
// into bits (ascending order), that side's part of it. The evaluation's
// tables are symmetric (every index holds its canonical index's weight), so
// any one such symmetry reads the same weight; the fit reads the canonical
// index itself (PatternSet::canonical), the smallest over the symmetries
// onto these squares, so that a shape that is its own mirror image gives a
// mirrored configuration the same weight.
struct PatternInstance {
  int shape;        // index into kPatternShapes
  int size;         // number of squares
  Bits mask;        // the squares
  int tableOffset;  // the shape's first weight in a phase's weight vector
  std::array<uint16_t, 1 << kMaxPatternSquares> bitsToShape;
};

// kInstanceCount rounded up to whole 16-byte vectors of indices.
constexpr int kIndexLanes = (kInstanceCount + 7) / 8 * 8;
using IndexLanes = std::array<uint16_t, kIndexLanes>;
// For each square, the weight of its digit in each instance's index (0 in
// the instances without it).
using SquareDigits = std::array<IndexLanes, 64>;

struct PatternSet {
  std::vector<PatternInstance> instances;
  alignas(16) SquareDigits squareDigit{};
  // For each shape, its canonical index of every index in its own digit order.
  std::vector<std::vector<uint32_t>> canonical;
  std::vector<int> shapeOffset;  // each shape's first weight in a phase's vector
  int patternWeights = 0;        // the weights of all shape and count tables
  uint32_t signature = 0;        // identifies the declaration (in weight files)
};

// The instances of every shape, built once.
const PatternSet& Patterns();

// The global features after the pattern weights, in this order.
enum GlobalFeature : int {
  kOwnMobility,   // legal moves of the side to move
  kOppMobility,   // legal moves of the opponent
  kOwnPotential,  // empty squares next to an opponent disc
  kOppPotential,  // empty squares next to a disc of the side to move
  kOddEmpties,    // 1 when the number of empty squares is odd
  kBias,          // always 1
  kGlobalFeatureCount
};

// Count tables: a weight for each value of the first kCountTables global
// features (each side's mobility and potential mobility), read like a
// pattern's table, so that the fit may value a count other than in
// proportion to it. They follow the shapes' tables. Each count is of empty
// squares, and a position has a disc, so it is below kCountTableSize.
constexpr int kCountTables = 4;
constexpr int kCountTableSize = 64;
// The look-ups of one evaluation's tables: the instances, then the counts.
constexpr int kTableReads = kInstanceCount + kCountTables;
// Where the count tables start in a phase's weights, after every shape's
// table, and the entries of all those tables: constants, so that the
// evaluation's reads take them as fixed displacements.
constexpr int ShapeTableEntries() {
  int n = 0;
  for (const PatternShape& shape : kPatternShapes) n += static_cast<int>(PowerOf3(shape.size));
  return n;
}
constexpr int kCountOffset = ShapeTableEntries();
constexpr int kPhaseTableEntries = kCountOffset + kCountTables * kCountTableSize;

// Weights of one phase: every shape's table, the count tables, then the
// global features.
inline int PhaseWeightCount() { return Patterns().patternWeights + kGlobalFeatureCount; }

// Phases by number of empty squares, kEmptiesPerPhase each: with 4 (the
// default), 1..4 is phase 0, ..., 57..60 phase 14. The build chooses the
// width (ORV_EMPTIES_PER_PHASE, the same for every target).
#ifndef ORV_EMPTIES_PER_PHASE
#define ORV_EMPTIES_PER_PHASE 4
#endif
constexpr int kEmptiesPerPhase = ORV_EMPTIES_PER_PHASE;
static_assert(kEmptiesPerPhase >= 1 && 60 % kEmptiesPerPhase == 0,
              "the phases divide the 60 empty squares of a game evenly");
constexpr int kPhaseCount = 60 / kEmptiesPerPhase;
constexpr int PhaseOf(int empties) {
  const int p = (empties - 1) / kEmptiesPerPhase;
  return p < 0 ? 0 : (p >= kPhaseCount ? kPhaseCount - 1 : p);
}
constexpr int PhaseFirstEmpties(int phase) { return phase * kEmptiesPerPhase + 1; }
constexpr int PhaseLastEmpties(int phase) { return phase * kEmptiesPerPhase + kEmptiesPerPhase; }

// The global features take both sides' moves and neighbours in one pass:
// the side to move's sets in one lane of a pair, the opponent's in the
// other, where the evaluation would otherwise run LegalMoves twice.
//
// Each lane's squares and the squares next to them: a step along the
// column, then along the row of what that reached.
[[gnu::always_inline]] inline BitsPair WithNeighboursPair(BitsPair b) {
  const BitsPair column = b | Shift<1>(b & kNotRow8) | Shift<-1>(b & kNotRow1);
  return column | Shift<8>(column) | Shift<-8>(column);
}

// The global features of a position (side owning `own` to move). Inline, so
// that each form of the evaluation builds it with its own instructions.
[[gnu::always_inline]] inline std::array<int, kGlobalFeatureCount> GlobalFeatures(Bits own,
                                                                                  Bits opp) {
  const Bits empty = ~(own | opp);
  const BitsPair mine = {own, opp}, theirs = {opp, own};
  const BitsPair moves = LegalMoves(mine, theirs);
  // A disc is never empty, so the squares next to a side's discs that are
  // empty are those of its discs with their neighbours.
  const BitsPair near = WithNeighboursPair(theirs) & empty;
  std::array<int, kGlobalFeatureCount> g{};
  g[kOwnMobility] = PopCount(moves[0]);
  g[kOppMobility] = PopCount(moves[1]);
  g[kOwnPotential] = PopCount(near[0]);
  g[kOppPotential] = PopCount(near[1]);
  g[kOddEmpties] = PopCount(empty) & 1;
  g[kBias] = 1;
  return g;
}

// The board's symmetry `s` (0..7) applied to a whole set.
Bits MapBits(int s, Bits b);

}  // namespace orv::learned
