#pragma once
// The client side of GTP: commands to an engine running as a child process,
// its answers read within a time limit.

#include <string>

#include "platform/child_process.h"
#include "platform/clock.h"

namespace orv {

enum class GtpStatus {
  kOk,        // "= text"
  kRefused,   // "? text"
  kTimeout,   // no complete answer in time
  kClosed,    // the engine's output ended
  kMalformed  // an answer that is not GTP
};

struct GtpAnswer {
  GtpStatus status = GtpStatus::kClosed;
  std::string text;  // the answer after "=" / "?", lines joined with '\n'
};

// Sends `command` and reads its answer, waiting at most `timeout` seconds.
GtpAnswer AskGtp(ChildProcess& engine, const std::string& command, Seconds timeout);

// What went wrong with an answer, for the one line that ends a game.
std::string DescribeGtpFailure(const GtpAnswer& answer);

}  // namespace orv
