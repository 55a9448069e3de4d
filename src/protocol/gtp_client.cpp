#include "protocol/gtp_client.h"

#include <cctype>
#include <chrono>

namespace orv {

GtpAnswer AskGtp(ChildProcess& engine, const std::string& command, Seconds timeout) {
  GtpAnswer answer;
  if (!WriteToChild(engine, command + "\n")) {
    answer.status = GtpStatus::kClosed;
    return answer;
  }
  const auto start = std::chrono::steady_clock::now();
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
      size_t i = 1;
      while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      answer.text = line.substr(i);
      continue;
    }
    if (line.empty()) return answer;
    answer.text += '\n';
    answer.text += line;
  }
}

std::string DescribeGtpFailure(const GtpAnswer& answer) {
  switch (answer.status) {
    case GtpStatus::kOk: return "answered '" + answer.text + "'";
    case GtpStatus::kRefused: return "refused: '" + answer.text + "'";
    case GtpStatus::kTimeout: return "no answer in time";
    case GtpStatus::kClosed: return "the engine ended";
    case GtpStatus::kMalformed: return "no GTP answer: '" + answer.text + "'";
  }
  return "";
}

}  // namespace orv
