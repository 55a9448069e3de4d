#include "tool_common.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <thread>

#include "board/bitboard.h"
#include "learned/learned_eval.h"
#include "platform/format.h"

namespace orv::tool {

std::vector<ToolCommand>& ToolCommands() {
  static std::vector<ToolCommand> commands;
  return commands;
}

ToolRegistrar::ToolRegistrar(const ToolCommand& command) {
  auto& commands = ToolCommands();
  commands.push_back(command);
  std::sort(commands.begin(), commands.end(), [](const ToolCommand& a, const ToolCommand& b) {
    return std::strcmp(a.name, b.name) < 0;
  });
}

ToolState& TheToolState() {
  static ToolState state;
  return state;
}

std::string WithCommandName(const std::string& message) {
  const std::string& command = TheToolState().command;
  if (command.empty()) return message;
  const std::string prefix = command + ": ";
  if (message.compare(0, prefix.size(), prefix) == 0) return message;
  return prefix + message;
}

void BadArguments(const std::string& message) {
  // One line however hostile the arguments it quotes: control characters show
  // as '?', and a message grown long by a huge argument is cut in the middle,
  // so that its end (what is wrong) stays.
  constexpr size_t kMaxMessage = 300;
  std::string line = ShortenMiddle(WithCommandName(message), kMaxMessage);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  std::fprintf(stderr, "othello-tool: %s\n", line.c_str());
  std::exit(2);
}

void TakePosition(int argc, char** argv, int& index, Board& board, Side& side) {
  if (index >= argc) BadArguments(std::string(argv[0]) + ": missing POSITION");
  std::string text = argv[index];
  int used = 1;
  if (text.size() == 64 && index + 1 < argc) {
    text += ' ';
    text += argv[index + 1];
    used = 2;
  }
  if (!ParsePosition(text, board, side))
    BadArguments(std::string(argv[0]) +
                 ": bad POSITION (64 of X, O, - row by row from A1 to H8, a blank, X or O)");
  index += used;
}

bool ParseSquare(const std::string& text, Square& square) {
  if (text.size() != 2) return false;
  const char c = static_cast<char>(text[0] & ~0x20);  // upper case
  if (c < 'A' || c > 'H' || text[1] < '1' || text[1] > '8') return false;
  square = Square{static_cast<uint8_t>(c - 'A' + 1), static_cast<uint8_t>(text[1] - '0')};
  return true;
}

long long ParseInteger(const std::string& text, long long lo, long long hi, const char* what) {
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || v < lo || v > hi)
    BadArguments(std::string("bad ") + what + " '" + text + "' (a whole number " +
                 std::to_string(lo) + ".." + std::to_string(hi) + ")");
  return v;
}

namespace {
void RemoveArguments(int& argc, char** argv, int at, int count) {
  for (int i = at; i + count <= argc; ++i) argv[i] = argv[i + count];
  argc -= count;
}
}  // namespace

void ParseIntRange(const std::string& text, int& low, int& high, int lo, int hi, const char* what) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) {
    low = high = static_cast<int>(ParseInteger(text, lo, hi, what));
  } else {
    low = static_cast<int>(ParseInteger(text.substr(0, colon), lo, hi, what));
    high = static_cast<int>(ParseInteger(text.substr(colon + 1), lo, hi, what));
  }
  if (low > high) BadArguments(std::string(what) + ": the range is empty");
}

int TakeJobsOption(int& argc, char** argv) {
  return static_cast<int>(
      TakeIntOption(argc, argv, "jobs", std::max(1u, std::thread::hardware_concurrency()), 1, 256));
}

long long TakeIntOption(int& argc, char** argv, const char* name, long long fallback, long long lo,
                        long long hi) {
  const std::string flag = std::string("--") + name;
  for (int i = 1; i < argc; ++i) {
    if (flag != argv[i]) continue;
    if (i + 1 >= argc) BadArguments(flag + " needs a value");
    const long long v = ParseInteger(argv[i + 1], lo, hi, flag.c_str());
    RemoveArguments(argc, argv, i, 2);
    return v;
  }
  return fallback;
}

double TakeRealOption(int& argc, char** argv, const char* name, double fallback, double lo,
                      double hi) {
  const std::string flag = std::string("--") + name;
  for (int i = 1; i < argc; ++i) {
    if (flag != argv[i]) continue;
    if (i + 1 >= argc) BadArguments(flag + " needs a value");
    char* end = nullptr;
    const double v = std::strtod(argv[i + 1], &end);
    if (end == argv[i + 1] || *end != '\0' || !(v >= lo && v <= hi)) {
      char range[64];
      std::snprintf(range, sizeof range, "%g to %g", lo, hi);
      BadArguments(flag + ": '" + argv[i + 1] + "' is no number from " + range);
    }
    RemoveArguments(argc, argv, i, 2);
    return v;
  }
  return fallback;
}

std::string TakeTextOption(int& argc, char** argv, const char* name, const std::string& fallback) {
  const std::string flag = std::string("--") + name;
  for (int i = 1; i < argc; ++i) {
    if (flag != argv[i]) continue;
    if (i + 1 >= argc) BadArguments(flag + " needs a value");
    const std::string v = argv[i + 1];
    RemoveArguments(argc, argv, i, 2);
    return v;
  }
  return fallback;
}

void PrintEngineResult(Square move, double value, unsigned long long nodes, double seconds) {
  std::printf("move %s value %s nodes %llu seconds %s\n", SquareName(move).c_str(),
              FormatReal(value, 0, 6).c_str(), nodes, FormatReal(seconds, 0, 2).c_str());
}

int CoreCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

int TakeThreads(int& argc, char** argv, int fallback) {
  return static_cast<int>(TakeIntOption(argc, argv, "threads", fallback, 1, 256));
}

bool TakeFlag(int& argc, char** argv, const char* name) {
  const std::string flag = std::string("--") + name;
  for (int i = 1; i < argc; ++i) {
    if (flag == argv[i]) {
      RemoveArguments(argc, argv, i, 1);
      return true;
    }
  }
  return false;
}

bool HasOption(int argc, char** argv, const char* name) {
  const std::string flag = std::string("--") + name;
  for (int i = 1; i < argc; ++i)
    if (flag == argv[i]) return true;
  return false;
}

void RefuseIgnoredOption(int argc, char** argv, const char* option, const char* when) {
  if (HasOption(argc, argv, option))
    BadArguments(std::string(argv[0]) + ": --" + option + " has no effect " + when);
}

void ExpectNoMoreArguments(int argc, char** argv, int index) {
  if (index < argc)
    BadArguments(std::string(argv[0]) + ": unexpected argument '" + argv[index] + "'");
}

std::string CannotWrite(const std::string& command, const std::string& file,
                        const std::string& reason) {
  return command + ": cannot write " + ShortenMiddle(file) + ": " + reason;
}

void ExpectWritableFile(const std::string& command, const std::string& file) {
  std::error_code ec;
  const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
  errno = 0;
  std::FILE* f = std::fopen(file.c_str(), "ab");  // appending truncates nothing
  if (f == nullptr) BadArguments(CannotWrite(command, file, std::strerror(errno ? errno : EIO)));
  std::fclose(f);
  if (!existed) std::filesystem::remove(file, ec);
}

}  // namespace orv::tool

namespace orv::tool {

std::string OffsetLineText(const std::vector<int>& line) {
  std::string text;
  for (int x : line) {
    if (!text.empty()) text += ' ';
    text += x == kNoSquare ? std::string("PA") : SquareName(SquareOf(x));
  }
  return text;
}

std::string TakeFileOption(int& argc, char** argv, const char* name) {
  constexpr const char* kAbsent = "\x01";  // no file name is this
  const std::string file = TakeTextOption(argc, argv, name, kAbsent);
  if (file == kAbsent) return "";
  if (file.empty()) BadArguments(std::string("--") + name + ": an empty file name");
  return file;
}

std::string ShippedFilePath(const char* name) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return name;
  const std::filesystem::path beside = exe.parent_path() / name;
  if (std::filesystem::exists(beside, ec)) return beside.string();
  const std::filesystem::path shared = exe.parent_path() / ".." / "share" / "orv" / name;
  if (std::filesystem::exists(shared, ec)) return shared.lexically_normal().string();
  return beside.string();
}

std::string LearnedWeightsPath(const std::string& option) {
  if (!option.empty()) return option;
  if (const char* env = std::getenv("ORV_WEIGHTS"); env && *env) return env;
  return ShippedFilePath("orv-learned.weights");
}

const learned::LearnedEval& TakeLearnedEval(int& argc, char** argv) {
  return LoadLearnedEval(LearnedWeightsPath(TakeFileOption(argc, argv, "weights")));
}

const learned::LearnedEval& LoadLearnedEval(const std::string& path) {
  static learned::LearnedEval eval;
  learned::LearnedWeights weights;
  std::string error;
  if (!learned::ReadWeightsFile(path, weights, error)) BadArguments(error);
  learned::BuildLearnedEval(weights, eval);
  return eval;
}

}  // namespace orv::tool
