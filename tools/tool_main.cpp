// othello-tool: dispatches its first argument to a registered command.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tool_common.h"

namespace {

void PrintUsage() {
  std::printf("usage: othello-tool COMMAND [ARGUMENTS]\n\n");
  std::printf("POSITION is 64 characters row by row from A1 to H8 (A1, B1, ..., H1, A2, ...),\n");
  std::printf("X black, O white, - empty, then a blank and the side to move, X or O.\n\n");
  for (const auto& c : orv::tool::ToolCommands())
    std::printf("  %s\n      %s\n", c.usage, c.summary);
  std::printf("  help\n      this text (also COMMAND --help, COMMAND -h: that command's)\n");
}

bool IsHelp(const char* argument) {
  return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

// The exit status when standard output could not take everything written.
constexpr int kOutputFailed = 1;

// A command's output that did not reach its file (a full disk, /dev/full)
// is a failure of the command: one line and a non-zero status.
int CheckedOutput(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "othello-tool: cannot write the standard output: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
    return kOutputFailed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "help") == 0 || IsHelp(argv[1])) {
    PrintUsage();
    return CheckedOutput(0);
  }
  for (const auto& c : orv::tool::ToolCommands()) {
    if (std::strcmp(c.name, argv[1]) != 0) continue;
    // "--help" or "-h" anywhere: the command's usage, nothing run.
    for (int i = 2; i < argc; ++i) {
      if (IsHelp(argv[i])) {
        std::printf("usage: othello-tool %s\n      %s\n", c.usage, c.summary);
        return CheckedOutput(0);
      }
    }
    orv::tool::TheToolState().command = c.name;
    return CheckedOutput(c.run(argc - 1, argv + 1));
  }
  orv::tool::BadArguments(std::string("unknown command '") + argv[1] +
                          "' (see: othello-tool help)");
}
