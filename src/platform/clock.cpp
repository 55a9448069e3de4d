#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace orv {
namespace {

struct ClockState {
  bool manual = false;
  Seconds manualNow = 0;
  Seconds manualStep = 0;
  void (*pollHook)() = nullptr;
  std::chrono::steady_clock::time_point lastPoll{};
  bool testDateSet = false;
  CalendarDate testDate{};
};
ClockState clockState;

Seconds SystemSeconds() {
  using namespace std::chrono;
  auto ticks = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // Hundredths, truncated, as the clock reading is specified.
  return static_cast<double>(ticks / 10) / 100.0;
}

void MaybePoll() {
  if (!clockState.pollHook) return;
  auto now = std::chrono::steady_clock::now();
  if (now - clockState.lastPoll >= std::chrono::milliseconds(50)) {
    clockState.lastPoll = now;
    clockState.pollHook();
  }
}

}  // namespace

Seconds RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Seconds ReadClock() {
  MaybePoll();
  if (clockState.manual) {
    Seconds now = clockState.manualNow;
    clockState.manualNow += clockState.manualStep;
    return now;
  }
  return SystemSeconds();
}

void UseManualClock(Seconds now, Seconds stepPerRead) {
  clockState.manual = true;
  clockState.manualNow = now;
  clockState.manualStep = stepPerRead;
}

void AdvanceManualClock(Seconds delta) { clockState.manualNow += delta; }

void UseSystemClock() { clockState.manual = false; }

bool ManualClockActive() { return clockState.manual; }

void SetClockPollHook(void (*hook)()) { clockState.pollHook = hook; }

CalendarDate TodayDate() {
  if (clockState.testDateSet) return clockState.testDate;
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

void SetTestDate(const CalendarDate* date) {
  clockState.testDateSet = date != nullptr;
  if (date) clockState.testDate = *date;
}

void DelayMilliseconds(int ms) {
  if (clockState.manual) {
    clockState.manualNow += ms / 1000.0;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace orv
