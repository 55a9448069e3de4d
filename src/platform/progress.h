#pragma once
// A progress bar for long jobs on standard error:
// "[#####.....] 1234/5000 positions  12.3/s  left 5m03s", redrawn in place at
// most twice a second, and nothing at all when standard error is no terminal
// (a log or a pipe gets no control characters). Workers of a pool may
// advance one bar together.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clock.h"

namespace orv {

struct ProgressBar {
  std::string unit;  // what is counted, e.g. "positions"
  size_t total = 0;
  size_t done = 0;
  Seconds start = 0;     // RealSeconds() at the start
  Seconds lastDraw = 0;  // when the bar was last drawn
  bool terminal = false;
  std::mutex mutex;
};

// Starts the count at 0 of `total` and draws the empty bar.
void StartProgress(ProgressBar& bar, size_t total, const std::string& unit);
// Counts `count` more done; redraws when the last drawing is half a second old.
void AdvanceProgress(ProgressBar& bar, size_t count);
// Draws the bar at its count and ends its line.
void FinishProgress(ProgressBar& bar);

// The bar's text for `done` of `total` after `elapsed` seconds (no line end).
std::string FormatProgress(size_t done, size_t total, const std::string& unit, Seconds elapsed);

// For a job whose size is not known: "TEXT  elapsed 1m12s" on standard error,
// redrawn in place twice a second by a thread of its own while the job runs,
// and again nothing when standard error is no terminal.
struct ElapsedLine {
  std::string text;
  Seconds start = 0;
  bool terminal = false;
  bool stop = false;
  std::mutex mutex;
  std::condition_variable wake;
  std::thread drawer;
};

void StartElapsedLine(ElapsedLine& line, const std::string& text);
// Stops the drawing and wipes the line, so that the job's output starts on a
// clean one.
void StopElapsedLine(ElapsedLine& line);

}  // namespace orv
