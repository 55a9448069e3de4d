// othello-tool: dispatches its first argument to a registered command.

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
  std::printf("  help\n      this text\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    PrintUsage();
    return 0;
  }
  for (const auto& c : orv::tool::ToolCommands())
    if (std::strcmp(c.name, argv[1]) == 0) return c.run(argc - 1, argv + 1);
  orv::tool::BadArguments(std::string("unknown command '") + argv[1] +
                          "' (see: othello-tool help)");
}
