// ReadWeightsFile on any file: a refusal is one error naming the file and
// leaves the weights as they were; weights it accepts have the shape of the
// pattern set and are the file's numbers.
//
// A real weights file is megabytes, beyond what mutation finds, so the first
// byte chooses the file: 0 the input's bytes after it; otherwise a whole
// file of zero weights with the input's patches written over it (five bytes
// each: a little-endian offset modulo the file's size, then the byte), cut
// at a length the patches may give, its checksum made right again when the
// byte is odd.

#include <cstring>

#include "fuzz_common.h"
#include "learned/learned_eval.h"

namespace {

using namespace orv;

// The bytes of a whole file of zero weights, as the writer makes them.
const std::vector<uint8_t>& ZeroFile() {
  static const std::vector<uint8_t> bytes = [] {
    std::string error;
    const std::string path = fuzz::InputFile("zero.weights", nullptr, 0);
    fuzz::Check(learned::WriteWeightsFile(path, learned::ZeroWeights(), error), "zero weights",
                error);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> b;
    for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    std::remove(path.c_str());
    return b;
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> file;
  if (data[0] == 0) {
    file.assign(data + 1, data + size);
  } else {
    file = ZeroFile();
    const size_t whole = file.size();
    for (size_t i = 1; i + 5 <= size; i += 5) {
      uint32_t at = 0;
      std::memcpy(&at, data + i, 4);
      if (data[i + 4] == 0xFF && at % 2 == 0) {
        file.resize(at % (whole + 16));  // a cut (or a longer file, zeros after)
        continue;
      }
      if (!file.empty()) file[at % file.size()] = data[i + 4];
    }
    if ((data[0] & 1) && file.size() == whole) {
      const uint64_t sum = learned::WeightsChecksum(file.data(), whole - 8);
      for (int k = 0; k < 8; ++k) file[whole - 8 + k] = static_cast<uint8_t>(sum >> (8 * k));
    }
  }
  const std::string path = fuzz::InputFile("learned.weights", file.data(), file.size());
  learned::LearnedWeights weights;
  weights.phases = {{7}};
  std::string error;
  if (!learned::ReadWeightsFile(path, weights, error)) {
    fuzz::Check(
        error.compare(0, path.size() + 2, path + ": ") == 0 && error.size() > path.size() + 2,
        "a refusal names the file and what is wrong", fuzz::Shown(error));
    fuzz::Check(error.find('\n') == std::string::npos, "a refusal is one line");
    fuzz::Check(weights.phases.size() == 1 && weights.phases[0] == std::vector<int16_t>{7},
                "a refusal leaves the weights as they were");
    return 0;
  }
  fuzz::Check(file.size() == ZeroFile().size(), "only a whole file is read");
  fuzz::Check(weights.phases.size() == static_cast<size_t>(learned::kPhaseCount),
              "the weights have every phase");
  constexpr size_t kHeader = 8 + 5 * 4;
  size_t at = kHeader;
  for (const std::vector<int16_t>& phase : weights.phases) {
    fuzz::Check(phase.size() == static_cast<size_t>(learned::PhaseWeightCount()),
                "a phase has the pattern set's weights");
    // The file is little-endian, as this machine.
    fuzz::Check(std::memcmp(phase.data(), file.data() + at, 2 * phase.size()) == 0,
                "the weights are the file's numbers");
    at += 2 * phase.size();
  }
  return 0;
}
