// A GTP session fed line by line (at most 64 lines of 2,000 bytes) until its
// quit: every answer is "=[id] ..." or "?[id] ..." with the line's id, ends
// in a blank line and holds none before; a refusal says why; genmove gives
// a legal move or a pass; after each line the session's board is the replay
// of its game.

#include <cctype>

#include "protocol/gtp_engine.h"
#include "records/record_text.h"
#include "session_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  fuzz::FirstMoveEngine engine;
  GtpEngine gtp;
  StartSession(gtp.session, engine);
  for (const std::string& line : fuzz::InputLines(data, size, 64, 2000)) {
    if (gtp.quit) break;
    const std::string answer = AnswerGtp(gtp, line);
    fuzz::CheckSession(gtp.session);
    if (answer.empty()) continue;
    fuzz::Check(answer.size() >= 3 && (answer[0] == '=' || answer[0] == '?'),
                "an answer starts with = or ?", fuzz::Shown(answer));
    fuzz::Check(answer.compare(answer.size() - 2, 2, "\n\n") == 0, "an answer ends in a blank line",
                fuzz::Shown(answer));
    fuzz::Check(answer.find("\n\n") == answer.size() - 2, "an answer holds no blank line before",
                fuzz::Shown(answer));
    size_t i = 1;
    while (i < answer.size() && std::isdigit(static_cast<unsigned char>(answer[i]))) ++i;
    const std::string id = answer.substr(1, i - 1);
    if (!id.empty()) {
      // The command as GTP reads it: control bytes dropped, a tab a blank,
      // a comment from '#' on cut.
      std::string command;
      for (char c : line)
        if (c == '#')
          break;
        else if (c == '\t' || c == ' ')
          command += ' ';
        else if (static_cast<unsigned char>(c) >= 32 && c != 127)
          command += c;
      const size_t start = command.find_first_not_of(' ');
      fuzz::Check(start != std::string::npos, "an answer with an id has a command");
      const std::string first = command.substr(start, command.find(' ', start) - start);
      fuzz::Check(first == id, "the answer's id is the command's", fuzz::Shown(line));
    }
    fuzz::Check(answer[i] == ' ' || answer[i] == '\n', "the id is followed by a blank",
                fuzz::Shown(answer));
    if (answer[0] == '?')
      fuzz::Check(answer[i] == ' ' && answer.size() > i + 3, "a refusal says why",
                  fuzz::Shown(answer));
  }
  return 0;
}
