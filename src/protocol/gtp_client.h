#pragma once
// The client side of GTP: commands to an engine running as a child process,
// its answers read within a time limit.

#include <string>

#include "platform/child_process.h"
#include "platform/clock.h"

namespace orv {

enum class GtpStatus {
  kOk,         // "= text"
  kRefused,    // "? text"
  kTimeout,    // no complete answer in time
  kClosed,     // the engine's output ended
  kMalformed,  // an answer that is not GTP
  kTooLong     // an answer past kMaxGtpAnswer bytes
};

struct GtpAnswer {
  GtpStatus status = GtpStatus::kClosed;
  std::string text;  // the answer after "=" / "?", lines joined with '\n'
};

// The most an answer may hold (its lines together); a longer one is read no
// further.
constexpr size_t kMaxGtpAnswer = 65536;
// The most of an answer that a failure's description quotes.
constexpr size_t kMaxQuotedAnswer = 60;

// Sends `command` and reads its answer, waiting at most `timeout` seconds.
GtpAnswer AskGtp(ChildProcess& engine, const std::string& command, Seconds timeout);

// What went wrong with an answer, for the one line that ends a game: the
// answer quoted short, its control bytes spelt out.
std::string DescribeGtpFailure(const GtpAnswer& answer);

}  // namespace orv
