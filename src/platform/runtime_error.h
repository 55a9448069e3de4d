#pragma once
// Run-time input/output errors: a failed file or console operation, or a number
// that cannot be read, ends the program with the error's code as exit status.

#include <string>

namespace orv {

// Classic run-time error codes.
enum RunTimeCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
  kInvalidNumericFormat = 106,
};

// Thrown instead of exiting while a test has switched on ThrowOnRunTimeError.
struct RunTimeFailure {
  int code;
};

// One line for the terminal, e.g. "Runtime error 106: invalid numeric format".
std::string RunTimeErrorText(int code);

// Prints the error line on standard error, runs the shutdown hook (closes the
// window) and exits with `code`. Files written and closed before stay intact.
[[noreturn]] void RunTimeError(int code);

// Maps an errno value from a failed operation to a run-time error code;
// `writing` picks 101 over 100 for errors that are not about the path.
int RunTimeCodeFromErrno(int err, bool writing);

// Called before the program exits (run-time error or a normal end); the window
// layer installs one that closes the graphics screen.
void SetShutdownHook(void (*hook)());
void RunShutdownHook();

// Ends the program with status 0 at the operator's request (a "k" in the
// dialog, a confirmed Escape): runs the shutdown hook and exits. A hook set by
// a test runs first and may throw.
[[noreturn]] void EndProgram();
void SetEndProgramHook(void (*hook)());

// Tests: make RunTimeError throw RunTimeFailure instead of exiting.
void ThrowOnRunTimeError(bool enable);

}  // namespace orv
