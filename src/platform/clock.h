#pragma once
// The system clock: every time measurement is the difference of two readings.
// Readings come from a monotonic clock, so no difference goes wrong at midnight.
// Tests replace it with a manual clock that they set and advance.

#include <cstdint>

namespace orv {

using Seconds = double;

// Seconds with hundredths (truncated), counted monotonically from an arbitrary
// origin. Also gives the window a chance to pump its events (see SetClockPollHook).
Seconds ReadClock();

// Real time in seconds at full resolution, from the same monotonic origin,
// untouched by the manual clock and by the poll hook: for timeouts around
// other processes and for the time another engine uses.
Seconds RealSeconds();

// Manual clock for tests: ReadClock returns `now`, then advances it by
// `stepPerRead` (0 keeps it still).
void UseManualClock(Seconds now, Seconds stepPerRead = 0);
void AdvanceManualClock(Seconds delta);
void UseSystemClock();
bool ManualClockActive();

// Called from ReadClock at most every 50 ms of real time, so that the window
// stays responsive while an engine thinks and polls the clock.
void SetClockPollHook(void (*hook)());

struct CalendarDate {
  int day;
  int month;
  int year;
};
// Today's date from the system (or the date a test set).
CalendarDate TodayDate();
void SetTestDate(const CalendarDate* date);  // nullptr: the system date again

// Sleeps for real time (milliseconds); with the manual clock it advances it.
void DelayMilliseconds(int ms);

}  // namespace orv
