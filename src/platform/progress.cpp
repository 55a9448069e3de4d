#include "platform/progress.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace orv {
namespace {

constexpr Seconds kRedrawEvery = 0.5;

std::string Duration(Seconds seconds) {
  const long s = std::lround(std::max(0.0, seconds));
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ldh%02ldm", s / 3600, s / 60 % 60);
  else
    std::snprintf(text, sizeof text, "%ldm%02lds", s / 60, s % 60);
  return text;
}

// With the bar's mutex held.
void Draw(ProgressBar& bar, Seconds now, bool last) {
  bar.lastDraw = now;
  if (!bar.terminal) return;
  std::fprintf(stderr, "\r%s ",
               FormatProgress(bar.done, bar.total, bar.unit, now - bar.start).c_str());
  if (last) std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

}  // namespace

std::string FormatProgress(size_t done, size_t total, const std::string& unit, Seconds elapsed) {
  constexpr size_t kWidth = 30;
  done = std::min(done, total);
  const size_t filled = total ? kWidth * done / total : kWidth;
  const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
  const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
  char numbers[128];
  std::snprintf(numbers, sizeof numbers, "] %zu/%zu %s  %.1f/s  left %s", done, total, unit.c_str(),
                rate, Duration(left).c_str());
  std::string text = "[";
  text.append(filled, '#');
  text.append(kWidth - filled, '.');
  text += numbers;
  return text;
}

void StartProgress(ProgressBar& bar, size_t total, const std::string& unit) {
  std::lock_guard<std::mutex> lock(bar.mutex);
  bar.unit = unit;
  bar.total = total;
  bar.done = 0;
  bar.terminal = isatty(STDERR_FILENO) != 0;
  bar.start = RealSeconds();
  Draw(bar, bar.start, false);
}

void AdvanceProgress(ProgressBar& bar, size_t count) {
  std::lock_guard<std::mutex> lock(bar.mutex);
  bar.done += count;
  const Seconds now = RealSeconds();
  if (now - bar.lastDraw >= kRedrawEvery) Draw(bar, now, false);
}

void FinishProgress(ProgressBar& bar) {
  std::lock_guard<std::mutex> lock(bar.mutex);
  Draw(bar, RealSeconds(), true);
}

void StartElapsedLine(ElapsedLine& line, const std::string& text) {
  line.text = text;
  line.start = RealSeconds();
  line.terminal = isatty(STDERR_FILENO) != 0;
  line.stop = false;
  if (!line.terminal) return;
  line.drawer = std::thread([&line] {
    std::unique_lock<std::mutex> lock(line.mutex);
    while (!line.stop) {
      std::fprintf(stderr, "\r%s  elapsed %s ", line.text.c_str(),
                   Duration(RealSeconds() - line.start).c_str());
      std::fflush(stderr);
      line.wake.wait_for(lock, std::chrono::duration<double>(kRedrawEvery));
    }
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
  });
}

void StopElapsedLine(ElapsedLine& line) {
  if (!line.drawer.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(line.mutex);
    line.stop = true;
  }
  line.wake.notify_one();
  line.drawer.join();
}

}  // namespace orv
