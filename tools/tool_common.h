#pragma once
// What the commands of othello-tool share: the command registry, the text form
// of squares (names from the board's SquareName), and argument
// parsing.
//
// A command lives in its own tools/*.cpp and registers itself:
//   int RunFoo(int argc, char** argv);  // argv[0] is "foo"
//   const ToolRegistrar fooCommand({"foo", "foo POSITION [--seed N]", "what it prints", RunFoo});

#include <string>
#include <vector>

#include "board/board.h"
#include "board/position_text.h"

namespace orv::tool {

struct ToolCommand {
  const char* name;
  const char* usage;                  // the command's arguments, starting with its name
  const char* summary;                // one line on what it prints
  int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

// All registered commands, sorted by name.
std::vector<ToolCommand>& ToolCommands();

struct ToolRegistrar {
  explicit ToolRegistrar(const ToolCommand& command);
};

// What the tool knows of its run: the command being run ("" before one is
// picked), so that every refusal names it.
struct ToolState {
  std::string command;
};
ToolState& TheToolState();

// "COMMAND: " + message, unless the message already starts so or no command
// runs yet.
std::string WithCommandName(const std::string& message);

// Prints "othello-tool: COMMAND: " + message (see WithCommandName) as one line on standard error
// (control characters as '?', cut in the middle to 300 characters) and exits with status 2. File
// names in a message go through ShortenMiddle first.
[[noreturn]] void BadArguments(const std::string& message);

// The position at argv[index] (ParsePosition's text form), in one argument or as two (board, side);
// advances `index` past it. Exits through BadArguments when it is missing or bad.
void TakePosition(int argc, char** argv, int& index, Board& board, Side& side);

// A line of board offsets as the commands print it: "E6 F4 PA C3" (kNoSquare a pass).
std::string OffsetLineText(const std::vector<int>& line);

// "C4" -> (3, 4) (either case); false for anything else.
bool ParseSquare(const std::string& text, Square& square);

// A decimal integer in [lo, hi], or BadArguments naming `what`.
long long ParseInteger(const std::string& text, long long lo, long long hi, const char* what);
// Finds "--name VALUE" among argv[1..argc-1], removes both from argv and
// returns VALUE parsed in [lo, hi]; `fallback` when the option is absent.
long long TakeIntOption(int& argc, char** argv, const char* name, long long fallback, long long lo,
                        long long hi);
// "LO:HI" or "N" (LO = HI = N), both in [lo, hi] and LO <= HI, or
// BadArguments naming `what`.
void ParseIntRange(const std::string& text, int& low, int& high, int lo, int hi, const char* what);
// --jobs J (1..256): the threads of a parallel command, all cores by default.
int TakeJobsOption(int& argc, char** argv);
// Finds "--name VALUE" among argv[1..argc-1], removes both from argv and
// returns VALUE as a real in [lo, hi]; `fallback` when the option is absent.
double TakeRealOption(int& argc, char** argv, const char* name, double fallback, double lo,
                      double hi);
// Finds "--name VALUE" among argv[1..argc-1], removes both from argv and
// returns VALUE; `fallback` when the option is absent.
std::string TakeTextOption(int& argc, char** argv, const char* name, const std::string& fallback);
// An engine's result as the search commands print it on their last line:
// "move C4 value 400.000014 nodes 12345 seconds 0.12".
void PrintEngineResult(Square move, double value, unsigned long long nodes, double seconds);
// The cores of this machine (at least 1).
int CoreCount();
// "--threads N" (1..256) taken from argv; `fallback` when absent.
int TakeThreads(int& argc, char** argv, int fallback);
// Finds and removes the flag "--name"; true when it was there.
bool TakeFlag(int& argc, char** argv, const char* name);
// True when "--name" is among argv[1..argc-1]; argv is left as it is.
bool HasOption(int argc, char** argv, const char* name);
// An option that the command's mode would ignore: BadArguments with
// "COMMAND: --OPTION has no effect WHEN" (WHEN such as "with --exact").
void RefuseIgnoredOption(int argc, char** argv, const char* option, const char* when);
// BadArguments when argv holds anything from `index` on.
void ExpectNoMoreArguments(int argc, char** argv, int index);

// The one form of a failed output file: "COMMAND: cannot write FILE: REASON".
std::string CannotWrite(const std::string& command, const std::string& file,
                        const std::string& reason);
// Checks before the work that `file` can be opened for writing (an existing
// file is left as it is, one the check creates is removed again), else
// BadArguments with CannotWrite's line.
void ExpectWritableFile(const std::string& command, const std::string& file);

}  // namespace orv::tool

namespace orv::learned {
struct LearnedEval;
}

namespace orv::tool {

// Finds "--name FILE" among argv[1..argc-1], removes both and returns FILE;
// empty when the option is absent, BadArguments when FILE is empty.
std::string TakeFileOption(int& argc, char** argv, const char* name);

// The learned evaluation's weights file: "--weights FILE" (taken from argv),
// else $ORV_WEIGHTS, else orv-learned.weights beside the tool's binary, else
// in ../share/orv/ from it. A missing or unusable file ends the tool with one
// line naming it and status 2.
const learned::LearnedEval& TakeLearnedEval(int& argc, char** argv);
// The learned evaluation of the weights file `path` (ended as TakeLearnedEval).
const learned::LearnedEval& LoadLearnedEval(const std::string& path);
// The file TakeLearnedEval would read, without reading it.
std::string LearnedWeightsPath(const std::string& option);
// A data file shipped with the tool: `name` beside its binary (the build
// tree), else in ../share/orv/ from it (installed); the first when neither is.
std::string ShippedFilePath(const char* name);

}  // namespace orv::tool
