// ORVEX's, ORVAN's and the analysis engine's engines for other programs: a
// GTP engine, an NBoard engine, and matches against any GTP engine run as a
// child process.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "analysis_engine/engine_adapter.h"
#include "orvan_program.h"
#include "orvex_program.h"
#include "platform/child_process.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/random.h"
#include "protocol/gtp_engine.h"
#include "protocol/match_runner.h"
#include "protocol/nboard_engine.h"
#include "protocol/program_engine.h"
#include "records/opening_list.h"
#include "records/record_text.h"
#include "tool_book.h"
#include "tool_common.h"
#include "tool_protocol.h"

namespace orv::tool {
namespace {

// The list of fair openings shipped with the tool (data/, made by
// scripts/make-openings.sh).
constexpr const char* kFairOpeningsName = "fair-openings.txt";
// The longest random opening a match plays.
constexpr long long kMaxRandomOpeningPlies = 20;

// True when "--name" is followed by an empty argument.
bool HasEmptyOption(int argc, char** argv, const char* name) {
  const std::string flag = std::string("--") + name;
  for (int i = 1; i + 1 < argc; ++i)
    if (flag == argv[i] && argv[i + 1][0] == '\0') return true;
  return false;
}

// "--engine orvex|orvan|analysis", ORVEX when absent: a maker of the engine
// with its log file, and its name. The analysis engine takes its weights
// file ("--weights FILE" among the rest), read once here, its threads
// ("--threads N", else `threads`) and its opening book ("--book on|off|FILE",
// on when absent if `bookOn`; "--book-randomness DISCS" drawn by `seed`);
// ORVEX and ORVAN search on one and have their own openings.
struct EngineChoice {
  std::function<std::unique_ptr<Engine>(const std::string& logFile)> make;
  std::string name;
  std::string version;
  int threads = 1;
};

EngineChoice TakeEngineOption(int& argc, char** argv, int threads, bool bookOn, uint64_t seed) {
  const std::string name = TakeTextOption(argc, argv, "engine", "orvex");
  auto program = [](const Program& p) {
    return EngineChoice{[&p](const std::string& logFile) -> std::unique_ptr<Engine> {
                          return std::make_unique<ProgramEngine>(p, logFile);
                        },
                        p.name, p.versionDate};
  };
  if (name != "analysis")
    for (const char* option : {"threads", "book", "book-randomness"})
      RefuseIgnoredOption(argc, argv, option, "with --engine orvex or orvan");
  if (name == "orvex") return program(kOrvexProgram);
  if (name == "orvan") return program(kOrvanProgram);
  if (name == "analysis") {
    const learned::LearnedEval& eval = TakeLearnedEval(argc, argv);
    threads = TakeThreads(argc, argv, threads);
    const analysis_engine::BookPlay book = TakeBookPlay(argc, argv, bookOn, seed);
    return EngineChoice{
        [&eval, threads, book](const std::string& logFile) -> std::unique_ptr<Engine> {
          auto engine = std::make_unique<analysis_engine::AnalysisEngineAdapter>(
              eval, logFile, analysis_engine::kDefaultEngineTableBytes, threads);
          engine->SetBook(book);
          return engine;
        },
        analysis_engine::kAnalysisEngineName, analysis_engine::kAnalysisEngineVersion, threads};
  }
  BadArguments("--engine: '" + name + "' is none of orvex, orvan, analysis");
}

// The engine's options, its random generator seeded and the log file tried.
struct EngineOptions {
  EngineChoice engine;
  std::string logFile;
  std::string saveGame;  // the GGF file the games are appended to
};

// The log's header line for this session: when, which command, engine and
// version. The log is appended to, so that it keeps every session a GUI
// starts (one on adding the engine, one a game); a log that takes nothing is
// refused before the session starts.
void StartLog(const EngineOptions& options, const char* command) {
  const std::time_t now = std::time(nullptr);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  const std::string header = std::string("session ") + when + ": othello-tool " + command +
                             ", engine " + options.engine.name + ", version " +
                             options.engine.version + "\r\n";
  std::FILE* f = std::fopen(options.logFile.c_str(), "ab");
  errno = 0;
  bool ok = f != nullptr && std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
            std::fflush(f) == 0;
  const int error = errno;
  if (f != nullptr && std::fclose(f) != 0) ok = false;
  if (!ok)
    BadArguments("--log: cannot write '" + ShortenMiddle(options.logFile) +
                 "': " + std::strerror(error != 0 ? error : errno));
}

EngineOptions TakeEngineOptions(int& argc, char** argv) {
  EngineOptions options;
  const long long seed = TakeIntOption(argc, argv, "seed", -1, 0, INT64_MAX);
  options.engine =
      TakeEngineOption(argc, argv, CoreCount(), true, seed >= 0 ? static_cast<uint64_t>(seed) : 0);
  if (HasEmptyOption(argc, argv, "log")) BadArguments("--log needs a file name");
  options.logFile = TakeTextOption(argc, argv, "log", "");
  if (HasEmptyOption(argc, argv, "save-game")) BadArguments("--save-game needs a file name");
  options.saveGame = TakeTextOption(argc, argv, "save-game", "");
  ExpectNoMoreArguments(argc, argv, 1);
  std::string why;
  if (!options.saveGame.empty() && !CanSaveGames(options.saveGame, why))
    BadArguments("--save-game: cannot write '" + ShortenMiddle(options.saveGame) + "': " + why);
  if (!options.logFile.empty()) StartLog(options, argv[0]);
  if (seed >= 0)
    SeedRandom(static_cast<uint64_t>(seed));
  else
    SeedRandomFromClock();
  return options;
}

int RunGtp(int argc, char** argv) {
  const EngineOptions options = TakeEngineOptions(argc, argv);
  const std::unique_ptr<Engine> ours = options.engine.make(options.logFile);
  static GtpEngine engine;
  engine.saver.file = options.saveGame;
  engine.saver.engineName = options.engine.name;
  StartSession(engine.session, *ours);
  return RunGtpEngine(engine, stdin, stdout);
}

int RunNboard(int argc, char** argv) {
  const EngineOptions options = TakeEngineOptions(argc, argv);
  const std::unique_ptr<Engine> ours = options.engine.make(options.logFile);
  static NboardEngine engine;
  engine.saver.file = options.saveGame;
  engine.saver.engineName = options.engine.name;
  StartSession(engine.session, *ours);
  return RunNboardEngine(engine, stdin, stdout);
}

const ToolRegistrar gtpCommand(
    {"gtp",
     "gtp [--engine orvex|orvan|analysis] [--weights FILE] [--threads N] [--book on|off|FILE] "
     "[--book-randomness DISCS] [--seed N] [--log FILE] [--save-game FILE]",
     "the engine (ORVEX's unless named) as a GTP engine on standard input and output; each side "
     "has 5 minutes a game unless time_settings gives a time (time_settings 0 0 0: the same "
     "5 minutes); the log gets a line for each session and each engine move, and ORVEX's "
     "search lines (appended); the analysis engine searches on N threads (all cores); "
     "--save-game appends each game as a GGF record; the analysis engine plays from the opening "
     "book where it holds the position (the shipped orv-book.bin unless named; off: none), the "
     "best book move or one within DISCS of it drawn by the seed",
     RunGtp});
const ToolRegistrar nboardCommand(
    {"nboard",
     "nboard [--engine orvex|orvan|analysis] [--weights FILE] [--threads N] [--book on|off|FILE] "
     "[--book-randomness DISCS] [--seed N] [--log FILE] [--save-game FILE]",
     "the engine (ORVEX's unless named) as an NBoard engine (protocol 2) on standard input and "
     "output; each side has 5 minutes a game unless the game's TI[] gives a time; --log and "
     "--save-game (and the analysis engine's --threads and book) as for gtp; hint N gives the "
     "book's moves first as 'book PV EVAL GAMES DEPTH' lines",
     RunNboard});

}  // namespace

bool HasOpponentOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--opponent") return true;
  return false;
}

int RunOpponentMatch(int argc, char** argv) {
  MatchOptions options;
  const std::string opponent = TakeTextOption(argc, argv, "opponent", "");
  const long long seed = TakeIntOption(argc, argv, "seed", -1, 0, INT64_MAX);
  // Without a seed the openings and draws start from the clock.
  options.seed =
      seed >= 0 ? static_cast<uint64_t>(seed) : static_cast<uint64_t>(ReadClock() * 100.0);
  // The book stays off unless asked for, so that the openings measure search.
  const EngineChoice ours = TakeEngineOption(argc, argv, 1, false, options.seed);
  options.makeEngine = [make = ours.make] { return make(""); };
  options.engineName = ours.name;
  options.games = static_cast<int>(TakeIntOption(argc, argv, "games", 2, 1, 100000));
  options.minutes = TakeRealOption(argc, argv, "minutes", 2, 0.001, 100000);
  options.opponentMinutes = TakeRealOption(argc, argv, "opponent-minutes", 0, 0.001, 100000);
  // The openings: fair ones from a list (the shipped one unless named), or
  // K random level plies.
  const std::string openings = TakeTextOption(argc, argv, "openings", "fair");
  const bool fair = openings == "fair";
  if (!fair) {
    long long plies = 0;
    if (!ParseWhole(openings, 0, kMaxRandomOpeningPlies, plies))
      BadArguments("--openings: '" + openings +
                   "' is neither fair nor a number of plies from 0 to " +
                   std::to_string(kMaxRandomOpeningPlies));
    options.openingPlies = static_cast<int>(plies);
    RefuseIgnoredOption(argc, argv, "openings-file", "with --openings K");
  }
  const std::string openingsFile = TakeFileOption(argc, argv, "openings-file");
  if (HasEmptyOption(argc, argv, "games-file")) BadArguments("--games-file needs a file name");
  options.gamesFile = TakeTextOption(argc, argv, "games-file", "");
  options.jobs = static_cast<int>(TakeIntOption(argc, argv, "jobs", 1, 1, 64));
  if (options.jobs * ours.threads > CoreCount())
    std::fprintf(stderr,
                 "othello-tool: match: %d games at a time on %d threads each is more than the %d "
                 "cores; the engines share them and search less in their time\n",
                 options.jobs, ours.threads, CoreCount());
  ExpectNoMoreArguments(argc, argv, 1);
  std::string why;
  if (!SplitCommandLine(opponent, options.opponent, why)) BadArguments("--opponent: " + why);
  if (!options.gamesFile.empty()) {
    std::FILE* f = std::fopen(options.gamesFile.c_str(), "a");
    if (f == nullptr)
      BadArguments("--games-file: cannot write '" + ShortenMiddle(options.gamesFile) + "'");
    std::fclose(f);
  }
  if (fair) {
    options.openingListFile =
        openingsFile.empty() ? ShippedFilePath(kFairOpeningsName) : openingsFile;
    std::string error;
    if (!ReadOpeningList(options.openingListFile, options.openingList, error))
      BadArguments("--openings-file: " + error);
  }
  if (!ProgramExists(options.opponent[0]))
    BadArguments("--opponent: no program '" + ShortenMiddle(options.opponent[0]) + "' to start");
  return RunGtpMatch(options);
}

}  // namespace orv::tool
