#include "learned/patterns.h"

#include <algorithm>
#include <cstdlib>

namespace orv::learned {
namespace {

// A square as (x, y) = (column - 1, row - 1).
constexpr int8_t At(int x, int y) { return static_cast<int8_t>(x * 8 + y); }

PatternShape Shape(const char* name, std::initializer_list<int8_t> squares) {
  PatternShape s{name, static_cast<int>(squares.size()), {}};
  std::copy(squares.begin(), squares.end(), s.squares.begin());
  return s;
}

std::vector<PatternShape> MakeShapes() {
  return {
      Shape("edge+2X", {At(0, 0), At(1, 0), At(2, 0), At(3, 0), At(4, 0), At(5, 0), At(6, 0),
                        At(7, 0), At(1, 1), At(6, 1)}),
      Shape("corner2x5", {At(0, 0), At(1, 0), At(2, 0), At(3, 0), At(4, 0), At(0, 1), At(1, 1),
                          At(2, 1), At(3, 1), At(4, 1)}),
      Shape("corner3x3", {At(0, 0), At(1, 0), At(2, 0), At(0, 1), At(1, 1), At(2, 1), At(0, 2),
                          At(1, 2), At(2, 2)}),
      Shape("line2",
            {At(0, 1), At(1, 1), At(2, 1), At(3, 1), At(4, 1), At(5, 1), At(6, 1), At(7, 1)}),
      Shape("line3",
            {At(0, 2), At(1, 2), At(2, 2), At(3, 2), At(4, 2), At(5, 2), At(6, 2), At(7, 2)}),
      Shape("line4",
            {At(0, 3), At(1, 3), At(2, 3), At(3, 3), At(4, 3), At(5, 3), At(6, 3), At(7, 3)}),
      Shape("diag8",
            {At(0, 0), At(1, 1), At(2, 2), At(3, 3), At(4, 4), At(5, 5), At(6, 6), At(7, 7)}),
      Shape("diag7", {At(0, 1), At(1, 2), At(2, 3), At(3, 4), At(4, 5), At(5, 6), At(6, 7)}),
      Shape("diag6", {At(0, 2), At(1, 3), At(2, 4), At(3, 5), At(4, 6), At(5, 7)}),
      Shape("diag5", {At(0, 3), At(1, 4), At(2, 5), At(3, 6), At(4, 7)}),
      Shape("diag4", {At(0, 4), At(1, 5), At(2, 6), At(3, 7)}),
  };
}

constexpr uint32_t kPow3[kMaxPatternSquares + 1] = {1,   3,    9,    27,    81,   243,
                                                    729, 2187, 6561, 19683, 59049};

inline int Digit(Bits own, Bits opp, int offset) {
  const Bits bit = SquareBit(offset);
  return (own & bit) ? 1 : ((opp & bit) ? 2 : 0);
}

Bits MaskOf(const PatternShape& shape, int s) {
  Bits m = 0;
  for (int j = 0; j < shape.size; ++j) m |= SquareBit(MapSquare(s, shape.squares[j]));
  return m;
}

// The symmetries that map `shape` onto the squares `mask`.
std::vector<int> SymmetriesOnto(const PatternShape& shape, Bits mask) {
  std::vector<int> result;
  for (int s = 0; s < 8; ++s)
    if (MaskOf(shape, s) == mask) result.push_back(s);
  return result;
}

// The shape's canonical index of the position seen through the instance's squares.
uint32_t CanonicalIndex(const PatternShape& shape, const std::vector<int>& onto, Bits own,
                        Bits opp) {
  uint32_t best = UINT32_MAX;
  for (int s : onto) {
    uint32_t index = 0;
    for (int j = 0; j < shape.size; ++j)
      index += kPow3[j] * Digit(own, opp, MapSquare(s, shape.squares[j]));
    best = std::min(best, index);
  }
  return best;
}

PatternSet MakePatternSet() {
  PatternSet set;
  uint32_t signature = 2166136261u;  // FNV-1a over the declaration
  auto mix = [&](uint32_t v) {
    signature ^= v;
    signature *= 16777619u;
  };
  int offset = 0;
  for (size_t k = 0; k < kPatternShapes.size(); ++k) {
    const PatternShape& shape = kPatternShapes[k];
    set.shapeOffset.push_back(offset);
    mix(static_cast<uint32_t>(shape.size));
    for (int j = 0; j < shape.size; ++j) mix(static_cast<uint32_t>(shape.squares[j]));
    std::vector<Bits> seen;
    for (int s = 0; s < 8; ++s) {
      const Bits mask = MaskOf(shape, s);
      if (std::find(seen.begin(), seen.end(), mask) != seen.end()) continue;
      seen.push_back(mask);
      PatternInstance inst;
      inst.shape = static_cast<int>(k);
      inst.size = shape.size;
      inst.mask = mask;
      inst.tableOffset = offset;
      const std::vector<int> onto = SymmetriesOnto(shape, mask);
      // Every ascending index, as the position with those digits on the squares.
      inst.toShape.resize(kPow3[shape.size]);
      int squares[kMaxPatternSquares];
      int n = 0;
      for (Bits b = mask; b; b &= b - 1) squares[n++] = LowestSquare(b);
      for (uint32_t index = 0; index < kPow3[shape.size]; ++index) {
        Bits own = 0, opp = 0;
        uint32_t rest = index;
        for (int i = 0; i < n; ++i, rest /= 3) {
          if (rest % 3 == 1) own |= SquareBit(squares[i]);
          if (rest % 3 == 2) opp |= SquareBit(squares[i]);
        }
        inst.toShape[index] = CanonicalIndex(shape, onto, own, opp);
      }
      // One symmetry onto these squares: bit i (the i-th lowest square) is
      // the shape's digit j that it maps onto it.
      const int s0 = onto.front();
      inst.bitsToShape.fill(0);
      for (int b = 0; b < (1 << n); ++b) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
          if (!(b >> i & 1)) continue;
          for (int j = 0; j < shape.size; ++j)
            if (MapSquare(s0, shape.squares[j]) == squares[i]) v += kPow3[j];
        }
        inst.bitsToShape[b] = static_cast<uint16_t>(v);
      }
      set.instances.push_back(std::move(inst));
    }
    // The shape's own squares: its self-symmetries give the canonical index.
    const std::vector<int> self = SymmetriesOnto(shape, MaskOf(shape, 0));
    std::vector<uint32_t> canonical(kPow3[shape.size]);
    for (uint32_t index = 0; index < kPow3[shape.size]; ++index) {
      Bits ownBits = 0, oppBits = 0;
      uint32_t rest = index;
      for (int j = 0; j < shape.size; ++j, rest /= 3) {
        if (rest % 3 == 1) ownBits |= SquareBit(shape.squares[j]);
        if (rest % 3 == 2) oppBits |= SquareBit(shape.squares[j]);
      }
      canonical[index] = CanonicalIndex(shape, self, ownBits, oppBits);
    }
    set.canonical.push_back(std::move(canonical));
    offset += static_cast<int>(kPow3[shape.size]);
  }
  set.patternWeights = offset;
  if (set.instances.size() != kInstanceCount) std::abort();  // the declaration and the count agree
  mix(kGlobalFeatureCount);
  mix(kPhaseCount);
  mix(kEmptiesPerPhase);
  set.signature = signature;
  return set;
}

}  // namespace

const std::vector<PatternShape> kPatternShapes = MakeShapes();

const PatternSet& Patterns() {
  static const PatternSet set = MakePatternSet();
  return set;
}

int MapSquare(int s, int offset) {
  int x = offset / 8, y = offset % 8;
  if (s & 4) std::swap(x, y);
  if (s & 1) x = 7 - x;
  if (s & 2) y = 7 - y;
  return x * 8 + y;
}

Bits MapBits(int s, Bits b) {
  Bits r = 0;
  for (; b; b &= b - 1) r |= SquareBit(MapSquare(s, LowestSquare(b)));
  return r;
}

uint32_t AscendingIndex(const PatternInstance& inst, Bits own, Bits opp) {
  uint32_t index = 0, weight = 1;
  for (Bits b = inst.mask; b; b &= b - 1, weight *= 3)
    index += weight * Digit(own, opp, LowestSquare(b));
  return index;
}

Features ExtractFeatures(Bits own, Bits opp) {
  const PatternSet& set = Patterns();
  Features f;
  for (const PatternInstance& inst : set.instances)
    f.pattern[f.patternCount++] = inst.tableOffset + inst.toShape[AscendingIndex(inst, own, opp)];
  f.global = GlobalFeatures(own, opp);
  return f;
}

}  // namespace orv::learned
