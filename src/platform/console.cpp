#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <termios.h>
#include <unistd.h>

#include "platform/palette.h"
#include "platform/runtime_error.h"

namespace orv {
namespace {

struct ConsoleState {
  bool scripted = false;
  std::string input;  // scripted input
  size_t inputPos = 0;
  std::string* output = nullptr;  // scripted output
  bool midLine = false;           // the real console's last text did not end a line
};
ConsoleState consoleState;

// The terminal's settings while a key is read in raw mode; the signal handlers
// put them back before the signal takes its usual course.
struct RawMode {
  volatile sig_atomic_t active = 0;
  termios saved{};
  termios raw{};
};
RawMode rawMode;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};
struct sigaction oldActions[sizeof kSignals / sizeof kSignals[0]];

void OnSignal(int sig);

void InstallHandler(int sig, struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, old);
}

void OnSignal(int sig) {
  if (sig == SIGCONT) {
    // Back from a stop while a key is awaited: raw mode again.
    if (rawMode.active) tcsetattr(STDIN_FILENO, TCSANOW, &rawMode.raw);
    return;
  }
  if (rawMode.active) tcsetattr(STDIN_FILENO, TCSANOW, &rawMode.saved);
  // The signal is blocked while its handler runs: unblock it, so that the
  // default action (stop, or end) happens here and not after the return.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  signal(sig, SIG_DFL);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  // Only a stop comes back here, once the program is continued (SIGCONT has
  // brought raw mode back by then): the handler is installed again.
  InstallHandler(sig, nullptr);
}

void EnterRawMode() {
  if (tcgetattr(STDIN_FILENO, &rawMode.saved) != 0) return;
  rawMode.raw = rawMode.saved;
  rawMode.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  rawMode.raw.c_cc[VMIN] = 1;
  rawMode.raw.c_cc[VTIME] = 0;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    InstallHandler(kSignals[i], &oldActions[i]);
  rawMode.active = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &rawMode.raw);
}

void LeaveRawMode() {
  if (!rawMode.active) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &rawMode.saved);
  rawMode.active = 0;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    sigaction(kSignals[i], &oldActions[i], nullptr);
}

// One byte of input; -1 at the end of the input. A failed read is a read error.
int ReadByte() {
  if (consoleState.scripted) {
    if (consoleState.inputPos >= consoleState.input.size()) return -1;
    return static_cast<unsigned char>(consoleState.input[consoleState.inputPos++]);
  }
  for (;;) {
    unsigned char c;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n == 0) return -1;
    if (errno == EINTR) continue;
    LeaveRawMode();
    RunTimeError(kDiskReadError);
  }
}

void Emit(std::string_view text) {
  if (consoleState.scripted) {
    if (consoleState.output) consoleState.output->append(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  if (!text.empty()) consoleState.midLine = text.back() != '\n';
}

// Escape sequences only go to a terminal; a log of the dialog stays plain text.
bool StdoutIsTerminal() {
  static const bool tty = isatty(STDOUT_FILENO) == 1;
  return tty;
}

}  // namespace

void ConsoleClear() {
  if (consoleState.scripted) return Emit("{clear}");
  if (StdoutIsTerminal()) Emit("\x1b[2J\x1b[H");
}

void ConsoleColour(int colour) {
  if (consoleState.scripted) return Emit("{c" + std::to_string(colour) + "}");
  if (!StdoutIsTerminal()) return;
  // The nearest ANSI colours: dark green, bright yellow, bright white.
  switch (colour) {
    case kColourGreen: Emit("\x1b[0;32m"); break;
    case kColourYellow: Emit("\x1b[0;93m"); break;
    case kColourWhite: Emit("\x1b[0;97m"); break;
    default: Emit("\x1b[0m"); break;
  }
}

void ConsoleWrite(std::string_view text) { Emit(text); }

void ConsoleWriteLine(std::string_view text) {
  Emit(text);
  Emit("\n");
}

std::string ConsoleReadLine() {
  std::string line;
  for (;;) {
    int c = ReadByte();
    if (c < 0) {
      // A last line without its end still counts; nothing at all is a failure.
      if (line.empty()) RunTimeError(kDiskReadError);
      break;
    }
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int ConsoleReadKey() {
  const bool tty = !consoleState.scripted && isatty(STDIN_FILENO) == 1;
  if (tty) {
    std::fflush(stdout);
    EnterRawMode();
  }
  int c = ReadByte();
  if (tty) LeaveRawMode();
  if (c < 0) RunTimeError(kDiskReadError);
  return c;
}

void ConsoleFinishLine() {
  if (consoleState.scripted || !consoleState.midLine || !StdoutIsTerminal()) return;
  Emit("\n");
}

void UseScriptedConsole(std::string input, std::string* output) {
  consoleState.scripted = true;
  consoleState.input = std::move(input);
  consoleState.inputPos = 0;
  consoleState.output = output;
}

void UseRealConsole() { consoleState = ConsoleState{}; }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace orv
