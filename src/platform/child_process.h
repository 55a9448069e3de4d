#pragma once
// A child process spoken to through pipes: started from an argument vector
// (no shell), its standard input and output ours, lines read with a time
// limit, stopped with a kill when it does not end by itself.

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace orv {

struct ChildProcess {
  int pid = -1;
  int toChild = -1;     // the child's standard input
  int fromChild = -1;   // the child's standard output
  std::string pending;  // bytes read past the last line handed out
  bool closed = false;  // end of the child's output seen
};

// Splits "COMMAND ARGS" into words at blanks; single and double quotes group
// words and a backslash takes the next character as it is. False (with `why`)
// for an unclosed quote or an empty command.
bool SplitCommandLine(std::string_view text, std::vector<std::string>& words, std::string& why);

// True when `program` names an executable file: a path with a '/' as it
// is, otherwise searched in PATH as StartChild searches it.
bool ProgramExists(const std::string& program);

// Starts argv[0] (searched in PATH) with the arguments, in a process group
// of its own. False with `why` when the program cannot be started; the
// child's standard error stays ours.
bool StartChild(const std::vector<std::string>& argv, ChildProcess& child, std::string& why);

// Writes all of `text`; false when the child no longer reads.
bool WriteToChild(ChildProcess& child, std::string_view text);

enum class ChildRead { kLine, kTimeout, kClosed };

// The next line of the child's output without its line end (LF, CR LF),
// waiting at most `timeout` seconds of real time.
ChildRead ReadChildLine(ChildProcess& child, Seconds timeout, std::string& line);

// Closes the child's input, gives it `grace` seconds to end, then kills its
// whole process group, and collects it. Safe to call more than once.
void StopChild(ChildProcess& child, Seconds grace);

}  // namespace orv
