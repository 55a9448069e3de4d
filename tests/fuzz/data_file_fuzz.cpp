// ReadDataFile (the learned pipeline's data, from any host of a run) on any
// text: a refusal is one line naming the file and a line of it; what it
// accepts are positions of two disjoint disc sets valued within the final
// scores, and those positions packed into game lines (PackData) read back
// the same to the file's two decimals, each once.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "training/data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  using learned::LabelledPosition;
  const std::string path = fuzz::InputFile("data.txt", data, size);
  std::vector<LabelledPosition> read;
  std::string error;
  if (!learned::ReadDataFile(path, read, error)) {
    fuzz::Check(error.find('\n') == std::string::npos, "a refusal is one line");
    fuzz::Check(error.compare(0, path.size() + 1, path + ":") == 0, "a refusal names the file",
                error);
    const long line = std::strtol(error.c_str() + path.size() + 1, nullptr, 10);
    fuzz::Check(line >= 1 && line <= fuzz::LineCount(std::string(data, data + size)),
                "a refusal names a line of the file", error);
    return 0;
  }
  for (const LabelledPosition& p : read)
    fuzz::Check(!(p.own & p.opp) && p.value >= -64 && p.value <= 64,
                "a position is two disc sets and a final score's value");
  const std::string packed = learned::PackData(read);
  std::vector<LabelledPosition> back;
  fuzz::Check(learned::ParseDataText(packed, back), "packed lines read back", packed);
  // As sets with labels, at the file's two decimals; a draw is a draw
  // whatever its sign.
  const auto lines = [](const std::vector<LabelledPosition>& v) {
    std::vector<std::string> out;
    for (const LabelledPosition& p : v) {
      std::string line = learned::FormatLabelled(p);
      if (line.ends_with(" -0.00\n")) line.erase(line.size() - 6, 1);
      out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  fuzz::Check(lines(read) == lines(back), "packed positions read back the same");
  return 0;
}
