// The text console: scripted for the dialogs' tests, and the real one on a
// pipe, on /dev/null and on a pseudo-terminal (raw mode and its restoration).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/console.h"
#include "platform/runtime_error.h"

namespace orv {
namespace {

class ScriptedConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ThrowOnRunTimeError(true); }
  void TearDown() override {
    ThrowOnRunTimeError(false);
    UseRealConsole();
  }
  std::string out;
};

TEST_F(ScriptedConsoleTest, WritesWithMarkersForColoursAndClears) {
  UseScriptedConsole("", &out);
  ConsoleClear();
  ConsoleColour(2);
  ConsoleWrite("Zadejte jmeno hrace : ");
  ConsoleColour(15);
  ConsoleWriteLine("x");
  ConsoleWriteLine();
  EXPECT_EQ(out, "{clear}{c2}Zadejte jmeno hrace : {c15}x\n\n");
}

TEST_F(ScriptedConsoleTest, LinesAndKeysComeFromTheScriptInOrder) {
  UseScriptedConsole("7\r\nJan Novak\nab\nlast", &out);
  EXPECT_EQ(ConsoleReadLine(), "7");
  EXPECT_EQ(ConsoleReadLine(), "Jan Novak");
  EXPECT_EQ(ConsoleReadKey(), 'a');
  EXPECT_EQ(ConsoleReadKey(), 'b');
  EXPECT_EQ(ConsoleReadKey(), '\n');
  EXPECT_EQ(ConsoleReadLine(), "last");  // a last line without its end counts
  EXPECT_TRUE(out.empty());              // reading echoes nothing
}

TEST_F(ScriptedConsoleTest, EndOfInputIsAReadErrorNotAnEmptyAnswer) {
  UseScriptedConsole("a\n", &out);
  EXPECT_EQ(ConsoleReadLine(), "a");
  try {
    ConsoleReadLine();
    FAIL() << "no error at the end of the input";
  } catch (const RunTimeFailure& f) {
    EXPECT_EQ(f.code, 100);
  }
  try {
    ConsoleReadKey();
    FAIL() << "no error at the end of the input";
  } catch (const RunTimeFailure& f) {
    EXPECT_EQ(f.code, 100);
  }
  // An empty line is an answer, not the end.
  UseScriptedConsole("\n", &out);
  EXPECT_EQ(ConsoleReadLine(), "");
}

// The real console with standard input from /dev/null: the program ends with
// the read error's line and status.
TEST(RealConsoleDeathTest, EndOfInputEndsTheProgramWithCode100) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto fromNull = [](auto read) {
    int fd = open("/dev/null", O_RDONLY);
    dup2(fd, STDIN_FILENO);
    read();
  };
  EXPECT_EXIT(fromNull([] { ConsoleReadLine(); }), ::testing::ExitedWithCode(100),
              "Runtime error 100: disk read error");
  EXPECT_EXIT(fromNull([] { ConsoleReadKey(); }), ::testing::ExitedWithCode(100),
              "Runtime error 100");
}

// Runs `body` in a child with standard input `in`; returns its exit status.
template <typename Body>
int InChild(int in, Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, STDIN_FILENO);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(RealConsoleTest, PipeGivesLinesAndSingleBytes) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string input = "12\r\nPetr\nnk";
  ASSERT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(fds[1]);
  const int status = InChild(fds[0], [] {
    if (ConsoleReadLine() != "12") return 1;
    if (ConsoleReadLine() != "Petr") return 2;
    if (ConsoleReadKey() != 'n') return 3;  // one byte, no line end needed
    if (ConsoleReadKey() != 'k') return 4;
    return 0;
  });
  close(fds[0]);
  EXPECT_EQ(status, 0);
}

bool Canonical(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

// Waits until the terminal behind `master` leaves canonical mode.
bool WaitForRawMode(int master) {
  for (int i = 0; i < 500; ++i) {
    if (!Canonical(master)) return true;
    usleep(10000);
  }
  return false;
}

TEST(RealConsoleTest, TerminalKeyIsReadRawWithoutEchoThenRestored) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ASSERT_TRUE(Canonical(slave));
  pid_t pid = fork();
  if (pid == 0) {
    dup2(slave, STDIN_FILENO);
    const int key = ConsoleReadKey();
    _exit(key == 'x' && Canonical(STDIN_FILENO) ? 0 : 1);
  }
  ASSERT_TRUE(WaitForRawMode(master));
  ASSERT_EQ(write(master, "x", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(Canonical(slave));
  // Nothing was echoed back to the terminal.
  pollfd p{master, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 50), 0);
  close(master);
  close(slave);
}

TEST(RealConsoleTest, SignalWhileAKeyIsAwaitedRestoresTheTerminal) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(slave, STDIN_FILENO);
      ConsoleReadKey();
      _exit(0);
    }
    ASSERT_TRUE(WaitForRawMode(master));
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
    EXPECT_TRUE(Canonical(slave)) << "terminal left raw after signal " << sig;
    close(master);
    close(slave);
  }
}

}  // namespace
}  // namespace orv
