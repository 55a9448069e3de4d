/*
 * Stores the evaluation's weights in a checksummed file, reads them back, and turns them into
 * tables that give a position's value as a clamped sum of lookups. Weights pass from
 * LearnedWeights through BuildLearnedEval into a LearnedEval, which must be filled before a
 * position is evaluated with it. Evaluate then takes the bit-gather path or the square-by-square
 * one, both adding up the same table entries. ExtractFeatures instead names the weights a position
 * reads by their place in the unfolded vector that the file holds.
 */
#include "learned/learned_eval.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/checksum.h"
#include "platform/cpu.h"

namespace orv::learned {
namespace {

// Also the stride between instances in LearnedEval::bitsToShape, so each instance must supply this
// many entries, whatever the number of squares in its mask.
constexpr int kInstanceBits = 1 << kMaxPatternSquares;  // entries of one bitsToShape

void PutU32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
uint32_t GetU32(const unsigned char* p) {
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The magic and five uint32 fields make 28 bytes; the fields start at bytes 8, 12, 16, 20 and 24.
constexpr size_t kHeaderBytes = 8 + 5 * 4;

#if defined(__x86_64__)
// Run only where eval.gather is set: a processor without BMI2 faults on _pext_u64, which packs the
// bits under a mask into the low end of a word.
[[gnu::target("bmi2,popcnt")]] int EvaluateByGather(const LearnedEval& eval, Bits own, Bits opp) {
  const int phase = PhaseOf(PopCount(~(own | opp)));
  const int16_t* t = eval.table.data() + static_cast<size_t>(phase) * eval.patternWeights;
  int sum = 0;
  const uint16_t* toShape = eval.bitsToShape.data();
#pragma GCC unroll 64
  for (int i = 0; i < kInstanceCount; ++i, toShape += kInstanceBits)
    sum += t[kInstances[i].tableOffset + toShape[_pext_u64(own, kInstances[i].mask)] +
             2 * toShape[_pext_u64(opp, kInstances[i].mask)]];
  return ClampEval(sum + GlobalSum(eval, phase, GlobalFeatures(own, opp)));
}
#endif

}  // namespace

uint64_t WeightsChecksum(const unsigned char* data, size_t n) { return Fnv1a64(data, n); }

LearnedWeights ZeroWeights() {
  LearnedWeights w;
  w.phases.assign(kPhaseCount, std::vector<int16_t>(PhaseWeightCount(), 0));
  return w;
}

bool WriteWeightsFile(const std::string& path, const LearnedWeights& weights, std::string& error) {
  // The header takes this count from the pattern set, not from `weights`: a phase vector of
  // another length gives a file that ReadWeightsFile refuses.
  const uint32_t perPhase = static_cast<uint32_t>(PhaseWeightCount());
  std::vector<unsigned char> bytes(kWeightsMagic, kWeightsMagic + 8);
  PutU32(bytes, kWeightsVersion);
  PutU32(bytes, Patterns().signature);
  PutU32(bytes, kPhaseCount);
  PutU32(bytes, perPhase);
  PutU32(bytes, kEvalScale);
  for (const std::vector<int16_t>& phase : weights.phases)
    for (int16_t w : phase) {
      // Going through uint16_t keeps the two's complement bits: -2 is written as FE FF.
      bytes.push_back(static_cast<unsigned char>(static_cast<uint16_t>(w) & 0xFF));
      bytes.push_back(static_cast<unsigned char>(static_cast<uint16_t>(w) >> 8));
    }
  const uint64_t sum = WeightsChecksum(bytes.data(), bytes.size());
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<unsigned char>(sum >> (8 * i)));

  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) {
    error = path + ": cannot be written";
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size() &&
                  std::fflush(f.get()) == 0;
  // release() hands the file over so that it is not closed twice. The result of fclose counts too,
  // as a write error may show only there. When the write failed, fclose is not reached here and
  // the unique_ptr closes the file.
  if (!ok || std::fclose(f.release()) != 0) {
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

bool ReadWeightsFile(const std::string& path, LearnedWeights& weights, std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) {
    error = path + ": no weights file there";
    return false;
  }
  const size_t perPhase = static_cast<size_t>(PhaseWeightCount());
  const size_t expected = kHeaderBytes + 2 * perPhase * kPhaseCount + 8;
  // One byte more than a valid file holds, so that a longer file shows as got > expected.
  std::vector<unsigned char> bytes(expected + 1);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
  // The length test comes first: past it, the header fields read below are bytes from the file.
  if (got < kHeaderBytes || std::memcmp(bytes.data(), kWeightsMagic, 8) != 0) {
    error = path + ": not a weights file";
    return false;
  }
  if (GetU32(&bytes[8]) != kWeightsVersion) {
    error = path + ": weights file of version " + std::to_string(GetU32(&bytes[8])) +
            ", this tool reads version " + std::to_string(kWeightsVersion);
    return false;
  }
  // The phase count first: a file fitted in phases of another width also
  // fails the signature, which mixes in the phases.
  if (GetU32(&bytes[16]) != kPhaseCount) {
    error = path + ": weights file of " + std::to_string(GetU32(&bytes[16])) +
            " phases, this tool reads " + std::to_string(kPhaseCount) + " (" +
            std::to_string(kEmptiesPerPhase) + " empty squares each)";
    return false;
  }
  if (GetU32(&bytes[12]) != Patterns().signature || GetU32(&bytes[20]) != perPhase ||
      GetU32(&bytes[24]) != kEvalScale) {
    error = path + ": weights file for another set of patterns";
    return false;
  }
  if (got != expected) {
    error = path + (got < expected ? ": truncated weights file" : ": weights file too long");
    return false;
  }
  uint64_t stored = 0;
  for (int i = 0; i < 8; ++i) stored |= uint64_t{bytes[expected - 8 + i]} << (8 * i);
  if (WeightsChecksum(bytes.data(), expected - 8) != stored) {
    error = path + ": weights file fails its checksum";
    return false;
  }
  // Filled apart and moved in at the end, so a failed read leaves the caller's `weights` as they
  // were.
  LearnedWeights w;
  w.phases.assign(kPhaseCount, std::vector<int16_t>(perPhase));
  const unsigned char* p = bytes.data() + kHeaderBytes;
  for (auto& phase : w.phases)
    for (int16_t& v : phase) {
      v = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
      p += 2;
    }
  weights = std::move(w);
  return true;
}

// Needs kPhaseCount phase vectors of PhaseWeightCount() weights, as ZeroWeights and
// ReadWeightsFile make them; the sizes are not checked here.
void BuildLearnedEval(const LearnedWeights& weights, LearnedEval& eval) {
  const PatternSet& set = Patterns();
  // The instances are appended below, so without this a second build into the same `eval` would
  // keep reading the old ones.
  eval.bitsToShape.clear();
  for (int i = 0; i < kInstanceCount; ++i) {
    const PatternInstance& inst = set.instances[i];
    eval.bitsToShape.insert(eval.bitsToShape.end(), inst.bitsToShape.begin(),
                            inst.bitsToShape.end());
  }
  eval.squareDigit = set.squareDigit;
  eval.patternWeights = set.patternWeights;
  eval.table.assign(static_cast<size_t>(kPhaseCount) * set.patternWeights, 0);
  for (int phase = 0; phase < kPhaseCount; ++phase) {
    const std::vector<int16_t>& w = weights.phases[phase];
    int16_t* t = eval.table.data() + static_cast<size_t>(phase) * set.patternWeights;
    for (size_t k = 0; k < kPatternShapes.size(); ++k) {
      const std::vector<uint32_t>& canonical = set.canonical[k];
      const int base = set.shapeOffset[k];
      // If canonical[5] is 3, entry 5 gets the weight at 3, and the weight stored at 5 is not
      // used.
      for (size_t index = 0; index < canonical.size(); ++index)
        t[base + index] = w[base + canonical[index]];
    }
    // Count tables have no symmetric images, so their entries are copied unchanged.
    for (int i = kCountOffset; i < set.patternWeights; ++i) t[i] = w[i];
    for (int k = 0; k < kGlobalFeatureCount; ++k) eval.global[phase][k] = w[set.patternWeights + k];
    const std::array<int, kGlobalFeatureCount>& g = eval.global[phase];
    // With a table weight of 10 at count 5 and a feature weight of 3, the entry becomes 10 + 3 * 5
    // = 25.
    for (int k = 0; k < kCountTables; ++k)
      for (int m = 0; m < kCountTableSize; ++m)
        eval.counts[phase][k * kCountTableSize + m] =
            w[kCountOffset + k * kCountTableSize + m] + g[k] * m;
    for (int odd = 0; odd < 2; ++odd) eval.constant[phase][odd] = g[kBias] + g[kOddEmpties] * odd;
  }
  // The x86-64-v3 level includes BMI2 and POPCNT, the two extensions EvaluateByGather is compiled
  // for.
  eval.gather = CpuHasX86_64V3();
}

int EvaluatePortable(const LearnedEval& eval, Bits own, Bits opp) {
  const int phase = PhaseOf(PopCount(~(own | opp)));
  const int16_t* t = eval.table.data() + static_cast<size_t>(phase) * eval.patternWeights;
  int sum = 0;
  for (int i = 0; i < kInstanceCount; ++i) {
    uint32_t ownBits = 0, oppBits = 0, bit = 1;
    // `bit` moves on for each mask square, occupied or not, which gives the same packing as
    // _pext_u64. With mask 10110 and own 10010 in binary, ownBits becomes 101.
    for (Bits b = kInstances[i].mask; b; b &= b - 1, bit <<= 1) {
      const Bits square = b & (0 - b);
      if (own & square) ownBits |= bit;
      if (opp & square) oppBits |= bit;
    }
    const uint16_t* toShape = eval.bitsToShape.data() + i * kInstanceBits;
    sum += t[kInstances[i].tableOffset + toShape[ownBits] + 2 * toShape[oppBits]];
  }
  return ClampEval(sum + GlobalSum(eval, phase, GlobalFeatures(own, opp)));
}

// Sums each side's digit weights once, then combines them for both points of view. An own disc
// with digit weight 9 adds 9 to the mover's index and 18 to the opponent's.
PatternState MakePatternState(const SquareDigits& squareDigit, Bits own, Bits opp) {
  IndexVector mine[kIndexVectors] = {}, theirs[kIndexVectors] = {};  // digits of weight 1
  for (Bits b = own; b; b &= b - 1) {
    const uint16_t* d = squareDigit[LowestSquare(b)].data();
    for (int k = 0; k < kIndexVectors; ++k) mine[k] += LoadIndices(d + 8 * k);
  }
  for (Bits b = opp; b; b &= b - 1) {
    const uint16_t* d = squareDigit[LowestSquare(b)].data();
    for (int k = 0; k < kIndexVectors; ++k) theirs[k] += LoadIndices(d + 8 * k);
  }
  PatternState state;
  for (int k = 0; k < kIndexVectors; ++k) {
    StoreIndices(state.moverIndices.data() + 8 * k, mine[k] + theirs[k] + theirs[k]);
    StoreIndices(state.opponentIndices.data() + 8 * k, theirs[k] + mine[k] + mine[k]);
  }
  return state;
}

Features ExtractFeatures(Bits own, Bits opp) {
  const PatternSet& set = Patterns();
  const PatternState state = MakePatternState(set.squareDigit, own, opp);
  Features f;
  // Canonical indices point into the unfolded vector, so all images of a pattern name one shared
  // weight.
  for (int i = 0; i < kInstanceCount; ++i)
    f.pattern[f.patternCount++] =
        kInstances[i].tableOffset + set.canonical[kInstances[i].shape][state.moverIndices[i]];
  f.global = GlobalFeatures(own, opp);
  // The first kCountTables global features are the counts themselves, so each one directly picks
  // the entry in its table.
  for (int k = 0; k < kCountTables; ++k)
    f.pattern[f.patternCount++] = kCountOffset + k * kCountTableSize + f.global[k];
  return f;
}

int Evaluate(const LearnedEval& eval, Bits own, Bits opp) {
#if defined(__x86_64__)
  if (eval.gather) return EvaluateByGather(eval, own, opp);
#endif
  return EvaluatePortable(eval, own, opp);
}

}  // namespace orv::learned
