/*
 * Sends one command to an engine process, gathers its answer line by line up to a blank line, and
 * puts failures into words. The first non-blank line decides between success, refusal and
 * malformed; later lines only add text, unless time or space runs out.
 */
#include "protocol/gtp_client.h"

#include <cctype>
#include <chrono>

#include "records/record_text.h"

namespace orv {

GtpAnswer AskGtp(ChildProcess& engine, const std::string& command, Seconds timeout) {
  GtpAnswer answer;
  if (!WriteToChild(engine, command + "\n")) {
    answer.status = GtpStatus::kClosed;
    return answer;
  }
  const auto start = std::chrono::steady_clock::now();
  // Worked out anew before each read, so all lines share one limit: with 5 seconds given and a
  // first line after 3, the next read gets 2.
  auto left = [&] {
    return timeout -
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::string line;
  bool started = false;
  for (;;) {
    const ChildRead read = ReadChildLine(engine, left(), line);
    if (read == ChildRead::kTimeout) {
      answer.status = GtpStatus::kTimeout;
      return answer;
    }
    if (read == ChildRead::kClosed) {
      // An answer cut short by the end of the output still stands once begun.
      answer.status = started ? answer.status : GtpStatus::kClosed;
      return answer;
    }
    if (!started) {
      if (line.empty()) continue;  // blank lines before an answer are allowed
      if (line[0] != '=' && line[0] != '?') {
        answer.status = GtpStatus::kMalformed;
        answer.text = line;
        return answer;
      }
      started = true;
      answer.status = line[0] == '=' ? GtpStatus::kOk : GtpStatus::kRefused;
      // Skips an id without comparing it: "=12 D3" gives "D3", while "= 12" gives "12" because the
      // blank comes before the digits.
      size_t i = 1;
      while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      answer.text = line.substr(i);
      continue;
    }
    if (line.empty()) return answer;
    answer.text += '\n';
    answer.text += line;
    // A flood is cut here: what it still sends is never read.
    if (answer.text.size() > kMaxGtpAnswer) {
      answer.status = GtpStatus::kTooLong;
      // Keeps one byte more than is quoted, so the text is still longer than the limit handed to
      // Visible.
      answer.text.resize(kMaxQuotedAnswer + 1);
      return answer;
    }
  }
}

std::string DescribeGtpFailure(const GtpAnswer& answer) {
  const std::string quoted = '\'' + Visible(answer.text, kMaxQuotedAnswer) + '\'';
  switch (answer.status) {
    case GtpStatus::kOk: return "answered " + quoted;
    case GtpStatus::kRefused: return "refused: " + quoted;
    case GtpStatus::kTimeout: return "no answer in time";
    case GtpStatus::kClosed: return "the engine ended";
    case GtpStatus::kMalformed: return "no GTP answer: " + quoted;
    case GtpStatus::kTooLong:
      return "an answer of more than " + std::to_string(kMaxGtpAnswer) + " bytes: " + quoted;
  }
  return "";
}

}  // namespace orv
