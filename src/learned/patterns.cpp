#include "learned/patterns.h"

#include <algorithm>
#include <array>

namespace orv::learned {
namespace {

// The symmetries that map `shape` onto the squares `mask`.
std::vector<int> SymmetriesOnto(const PatternShape& shape, Bits mask) {
  std::vector<int> result;
  for (int s = 0; s < 8; ++s)
    if (ShapeMask(shape, s) == mask) result.push_back(s);
  return result;
}

// The shape's canonical index of every index over `squares` (digit i of an
// index is the state of squares[i]): the smallest over the symmetries `onto`,
// which map the shape onto those squares, of the index the shape's digit
// order reads. Under symmetry s square i is read as the shape's digit j with
// weight 3^j, so each symmetry's index is a sum of one weight per digit,
// kept up to date as a base-3 counter runs through the indices.
std::vector<uint32_t> CanonicalIndices(const PatternShape& shape, const std::vector<int>& onto,
                                       const int* squares) {
  const int n = shape.size;
  const size_t count = onto.size();
  std::vector<std::array<uint32_t, kMaxPatternSquares>> weight(count);
  for (size_t k = 0; k < count; ++k)
    for (int j = 0; j < n; ++j) {
      const int* at = std::find(squares, squares + n, MapSquare(onto[k], shape.squares[j]));
      weight[k][at - squares] = PowerOf3(j);
    }
  std::vector<uint32_t> result(PowerOf3(n));
  std::array<int, kMaxPatternSquares> digit{};
  std::vector<uint32_t> index(count, 0);
  for (uint32_t i = 0;; ++i) {
    result[i] = *std::min_element(index.begin(), index.end());
    if (i + 1 == result.size()) break;
    int d = 0;
    for (; digit[d] == 2; ++d) {  // 2 -> 0 and carry
      digit[d] = 0;
      for (size_t k = 0; k < count; ++k) index[k] -= 2 * weight[k][d];
    }
    ++digit[d];
    for (size_t k = 0; k < count; ++k) index[k] += weight[k][d];
  }
  return result;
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
    for (const InstanceSquares& image : kInstances) {
      if (image.shape != static_cast<int>(k)) continue;
      const Bits mask = image.mask;
      PatternInstance inst;
      inst.shape = image.shape;
      inst.size = shape.size;
      inst.mask = mask;
      inst.tableOffset = image.tableOffset;
      // One symmetry onto these squares: the square of rank i (the i-th
      // lowest) is the shape's digit j that it maps onto it, of weight 3^j.
      const int s0 = SymmetriesOnto(shape, mask).front();
      const int instance = static_cast<int>(set.instances.size());
      std::array<uint16_t, kMaxPatternSquares> digit{};
      int n = 0;
      for (Bits b = mask; b; b &= b - 1, ++n) {
        const int square = LowestSquare(b);
        for (int j = 0; j < shape.size; ++j)
          if (MapSquare(s0, shape.squares[j]) == square)
            digit[n] = static_cast<uint16_t>(PowerOf3(j));
        set.squareDigit[square][instance] = digit[n];
      }
      inst.bitsToShape.fill(0);
      for (int b = 0; b < (1 << n); ++b)
        for (int i = 0; i < n; ++i)
          if (b >> i & 1) inst.bitsToShape[b] += digit[i];
      set.instances.push_back(std::move(inst));
    }
    // The shape's own squares: its self-symmetries give the canonical index.
    const std::vector<int> self = SymmetriesOnto(shape, ShapeMask(shape, 0));
    int own[kMaxPatternSquares];
    for (int j = 0; j < shape.size; ++j) own[j] = shape.squares[j];
    std::vector<uint32_t> canonical = CanonicalIndices(shape, self, own);
    set.canonical.push_back(std::move(canonical));
    offset += static_cast<int>(PowerOf3(shape.size));
  }
  set.patternWeights = offset + kCountTables * kCountTableSize;
  mix(kCountTables);
  mix(kCountTableSize);
  mix(kGlobalFeatureCount);
  mix(kPhaseCount);
  mix(kEmptiesPerPhase);
  set.signature = signature;
  return set;
}

}  // namespace

const PatternSet& Patterns() {
  static const PatternSet set = MakePatternSet();
  return set;
}

Bits MapBits(int s, Bits b) {
  Bits r = 0;
  for (; b; b &= b - 1) r |= SquareBit(MapSquare(s, LowestSquare(b)));
  return r;
}

}  // namespace orv::learned
